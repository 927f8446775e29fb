#include "ngspice/netlistText.h"
#include "common/TestNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <regex>
#include <string>

namespace {

struct RewriteCase
{
    const char* in;
    const char* out;
};

void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.in));
}

class MegaSuffix : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(MegaSuffix, Rewrites)
{
    EXPECT_EQ(rewrite_mega_suffix(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MegaSuffix,
    ::testing::Values(
        RewriteCase{".ac dec 10 1 10M", ".ac dec 10 1 10E6"}, RewriteCase{".tran 0.1u 5M", ".tran 0.1u 5E6"},
        // At most one number per line: the first that qualifies.
        RewriteCase{".tran 1u 10M 2M", ".tran 1u 10E6 2M"}, RewriteCase{"R1 1 2 4.7M", "R1 1 2 4.7M"},
        RewriteCase{".tran 1u 10m", ".tran 1u 10m"}, RewriteCase{".ac dec 10 1 1Meg", ".ac dec 10 1 1Meg"},
        // The keyword must be lower case and end at a word boundary.
        RewriteCase{".AC DEC 10 1 10M", ".AC DEC 10 1 10M"}, RewriteCase{".tranx 1u 5M", ".tranx 1u 5M"},
        RewriteCase{".step param r 1 2M", ".step param r 1 2E6"},
        RewriteCase{".meas tran t1 when v(1)=2.5M", ".meas tran t1 when v(1)=2.5E6"},
        // "M" right after the keyword has no digit before it.
        RewriteCase{".tran M 5M", ".tran M 5E6"}, RewriteCase{".tran 5M_x 6M", ".tran 5M_x 6E6"},
        RewriteCase{".tran 1e3M", ".tran 1e3E6"}, RewriteCase{".print tran v(1) 3M\r", ".print tran v(1) 3E6\r"},
        // Each line is separate; the number never crosses a line end.
        RewriteCase{".tran 1u\n5M", ".tran 1u\n5M"}, RewriteCase{".ac 1M\n.dc 2M\nR 3M", ".ac 1E6\n.dc 2E6\nR 3M"},
        // A failed keyword lets a later one on the same line match.
        RewriteCase{"x.tranx .op 7M", "x.tranx .op 7E6"}, RewriteCase{"", ""}, RewriteCase{".", "."},
        RewriteCase{".ac", ".ac"}),
    tarnek_test::named_by([](const RewriteCase& c) { return tarnek_test::spelled(c.in); }));

// The rewrite is defined by a regular expression in the ECMAScript grammar;
// the one-pass version must give the same text for every input. std::regex
// recurses per character, so it serves as the reference on short texts only.
TEST(MegaSuffixReference, AgreesWithTheRegularExpressionOnRandomTexts)
{
    const std::regex reference(
        R"((\.(?:ac|tran|dc|noise|disto|pz|sens|hb|fft|four|mc|op|tf|sp|step|meas|plot|print)\b[^\n]*?)([+-]?\d*\.?\d+(?:e[+-]?\d+)?)([M])(\b[^\n]*))",
        std::regex::ECMAScript);
    const char* const pieces[] = {".ac", ".tran", ".dc", ".step", ".sp",    ".op",  ".",  " ",   " ",
                                  "\n",  "\r",    "1",   "10",    "2.5",    ".5",   "e3", "e-",  "M",
                                  "M",   "Meg",   "m",   "x",     "_",      "+",    "-",  "\t",  "(",
                                  "=",   "E",     "k",   "0",     ".tran ", ".ac ", "5M", " 3M", "M\n"};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> count(0, 14);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[piece(random)];
        ASSERT_EQ(rewrite_mega_suffix(text), std::regex_replace(text, reference, "$1$2E6$4")) << "text: " << text;
    }
}

TEST(MegaSuffixLongLine, HandlesAVeryLongLine)
{
    // 200,000 characters on one analysis line, the suffix at its end.
    std::string line = ".tran 1u ";
    line += std::string(200000 - line.size() - 3, ' ');
    line += "10M";
    ASSERT_EQ(line.size(), 200000u);
    const std::string out = rewrite_mega_suffix(line);
    EXPECT_EQ(out.size(), 200001u);
    EXPECT_EQ(out.substr(out.size() - 4), "10E6");

    // Many keywords and no suffix on one long line stays linear and unchanged.
    std::string keywords;
    while (keywords.size() < 200000)
        keywords += ".ac 1m ";
    EXPECT_EQ(rewrite_mega_suffix(keywords), keywords);
}

struct ControlCase
{
    const char* in;
    const char* out;
    bool removed;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.in));
}

class ControlSections : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(ControlSections, AreRemoved)
{
    bool removed = true;
    EXPECT_EQ(remove_control_sections(GetParam().in, removed), GetParam().out);
    EXPECT_EQ(removed, GetParam().removed);
}

INSTANTIATE_TEST_SUITE_P(
    Netlists, ControlSections,
    ::testing::Values(ControlCase{"t\nR1 1 0 1k\n.end\n", "t\nR1 1 0 1k\n.end\n", false},
                      ControlCase{"t\n.control\nshell rm -rf x\n.endc\n.end\n", "t\n.end\n", true},
                      ControlCase{"t\n  .CONTROL\r\nrun\r\n\t.EndC\r\nR1 1 0 1k\r\n", "t\nR1 1 0 1k\r\n", true},
                      ControlCase{"t\n.control\nrun\n.endc\nR1 1 0 1k\n.control\nquit\n.endc", "t\nR1 1 0 1k\n", true},
                      // Without ".endc" the section runs to the end of the text.
                      ControlCase{"t\n.control\nshell x\n.end\n", "t\n", true},
                      // Only a line that starts with the word opens a section.
                      ControlCase{"* .control\nR1 1 0 1k", "* .control\nR1 1 0 1k", false}),
    tarnek_test::named_by(&ControlCase::in));

}  // namespace
