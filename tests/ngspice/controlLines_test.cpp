// Control sections and "*#" command lines are removed as ngspice would read
// them: whatever white space comes first, in any letter case.

#include "common/TestNames.h"
#include "ngspice/netlistText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One spelling of a control section: the white space before both lines and the letter case of each
// keyword.
struct Variant
{
    const char* before;  // white space before the word
    const char* open;    // ".control" in some case
    const char* close;   // ".endc" in some case
};

void PrintTo(const Variant& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.before) + c.open);
}

class ControlVariants : public ::testing::TestWithParam<Variant>
{
};

TEST_P(ControlVariants, SectionIsRemoved)
{
    const Variant v = GetParam();
    // The section lines and the one command line inside them lie between a component line and
    // ".end". Everything from the opening line through the closing line must go.
    const std::string netlist =
        std::string("t\nR1 1 0 1k\n") + v.before + v.open + "\nshell touch x\n" + v.before + v.close + "\n.end\n";
    bool removed = false;
    EXPECT_EQ(remove_control_sections(netlist, removed), "t\nR1 1 0 1k\n.end\n");
    EXPECT_TRUE(removed);
}

// The white space tried includes vertical tab, form feed and carriage return, alone and mixed. The
// opening and closing keywords may differ in case.
INSTANTIATE_TEST_SUITE_P(WhiteSpaceAndCase, ControlVariants,
                         ::testing::Values(Variant{"", ".control", ".endc"}, Variant{" ", ".CONTROL", ".ENDC"},
                                           Variant{"\t", ".Control", ".EndC"}, Variant{"\v", ".control", ".endc"},
                                           Variant{"\f", ".cOnTrOl", ".eNdC"}, Variant{"\r", ".control", ".endc"},
                                           Variant{" \v\f\r\t ", ".CONTROL", ".endc"}),
                         tarnek_test::named_by([](const Variant& v) {
                             return tarnek_test::spelled(std::string(v.before) + v.open + " " + v.close);
                         }));

// A netlist line and whether it counts as a "*#" command line.
struct CommandCase
{
    const char* line;
    bool removed;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.line));
}

class CommandLines : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandLines, StarHashLinesAreRemoved)
{
    const CommandCase c = GetParam();
    const std::string netlist = std::string("t\n") + c.line + "\n.end\n";
    bool removed = false;
    const std::string out = remove_control_sections(netlist, removed);
    EXPECT_EQ(removed, c.removed) << c.line;
    // A line that is not removed leaves the whole netlist unchanged, and the flag stays false.
    EXPECT_EQ(out, c.removed ? std::string("t\n.end\n") : netlist) << c.line;
}

// "*#" counts only as the first non-blank characters of a line. "* #", "**", and "*#" after a
// component on the same line are all kept.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLines,
                         ::testing::Values(CommandCase{"*#shell touch x", true}, CommandCase{"  *# echo", true},
                                           CommandCase{"\v\f*#run", true}, CommandCase{"\r*#shell x", true},
                                           CommandCase{"* # shell x", false}, CommandCase{"** shell x", false},
                                           CommandCase{"R1 1 0 1k *#", false}),
                         tarnek_test::named_by([](const CommandCase& c) { return tarnek_test::spelled(c.line); }));

TEST(ControlLines, ASectionWithoutItsEndRunsToTheEndOfTheText)
{
    bool removed = false;
    // Without ".endc", the section removes everything after it, including a "*#" line and a
    // component line.
    EXPECT_EQ(remove_control_sections("t\n\f.control\nshell x\n*#y\nR1 1 0 1\n", removed), "t\n");
    EXPECT_TRUE(removed);
}

}  // namespace
