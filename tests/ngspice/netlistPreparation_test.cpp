/*
 * Checks the netlist preparation steps of NgSpiceCircuit against the process-wide run_state().
 * detectAnalysis records an analysis kind and start time, parseAmmeterLine appends ammeter probes,
 * and parseDouble reads a leading number. prepareNetlist combines them on a whole text. It splits
 * the text into a null-terminated line array, rewrites "M" suffixes to "E6", drops .control
 * sections with a warning, and fills the analysis and ammeter state from the lines. Because
 * run_state() outlives each test, a test either resets the fields it checks or relies on the calls
 * overwriting them.
 */
#include "common/TestNames.h"
#include "ngspice/NgSpiceCircuit.h"
#include "ngspice/NgSpiceMessages.h"
#include "ngspice/bridgeRunState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One detectAnalysis input line with the kind and start it must leave in run_state().
struct DetectCase
{
    const char* line;
    int32_t kind;
    double start;
};

// PrintToString escapes the tabs in the tab-separated case, so the printed parameter stays
// readable.
void PrintTo(const DetectCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.line));
}

class DetectAnalysis : public ::testing::TestWithParam<DetectCase>
{
protected:
    void SetUp() override
    {
        // A sentinel of -1 makes "start left untouched" visible: ".tran 1u 10m" has no fourth
        // token, so the start stays -1.
        run_state().analysis_kind = -1;
        run_state().analysis_start = -1;
    }
};

TEST_P(DetectAnalysis, KindAndStart)
{
    const DetectCase c = GetParam();
    bool found = false;
    NgSpiceCircuit::detectAnalysis(c.line, found);
    EXPECT_EQ(run_state().analysis_kind, c.kind);
    EXPECT_DOUBLE_EQ(run_state().analysis_start, c.start);
    // found turns true exactly when a line is taken as an analysis. A component line such as "R1 1
    // 2 1k" gives ANALYSIS_NONE with start 0 and leaves found false.
    EXPECT_EQ(found, c.kind != ANALYSIS_NONE);
}

// A start of -1 means: left as it was.
INSTANTIATE_TEST_SUITE_P(
    Lines, DetectAnalysis,
    ::testing::Values(DetectCase{".tran 1u 10m 2m", ANALYSIS_TRAN, 0.002},
                      DetectCase{".ac dec 10 100 1e6", ANALYSIS_AC, 100}, DetectCase{".tran 1u 10m", ANALYSIS_TRAN, -1},
                      DetectCase{".dc vin 0 5 0.1", ANALYSIS_DC, -1}, DetectCase{".AC DEC 10 1 10M", ANALYSIS_AC, 1},
                      DetectCase{".tran\t1u\t10m\t2m", ANALYSIS_TRAN, -1}, DetectCase{".trace v(1)", ANALYSIS_TRAN, -1},
                      DetectCase{"* see file.dc", ANALYSIS_DC, -1}, DetectCase{".tran 1u 10m abc", ANALYSIS_TRAN, 0},
                      DetectCase{"R1 1 2 1k", ANALYSIS_NONE, 0}),
    tarnek_test::named_by([](const DetectCase& c) { return tarnek_test::spelled(c.line); }));

// No reset here, since every field checked is written by the first call.
TEST(DetectAnalysisFound, OnlyTheFirstAnalysisLineCounts)
{
    bool found = false;
    NgSpiceCircuit::detectAnalysis(".tran 1u 1m 0.5m", found);
    // found is already true, so this .ac line changes neither the kind nor the start of 0.5e-3.
    NgSpiceCircuit::detectAnalysis(".ac dec 10 100 1k", found);
    NgSpiceCircuit::detectAnalysis("R1 1 2 1k", found);
    EXPECT_EQ(run_state().analysis_kind, ANALYSIS_TRAN);
    EXPECT_DOUBLE_EQ(run_state().analysis_start, 0.5e-3);
}

// The expected result of parseAmmeterLine: whether a probe is added, plus its name and its two
// node expressions.
struct AmmeterCase
{
    const char* line;
    bool added;
    const char* name;
    const char* first;
    const char* second;
};

void PrintTo(const AmmeterCase& c, std::ostream* os)
{
    *os << "\"" << c.line << "\"";
}

class AmmeterLine : public ::testing::TestWithParam<AmmeterCase>
{
};

TEST_P(AmmeterLine, Parses)
{
    const AmmeterCase c = GetParam();
    // The list is cleared first because parseAmmeterLine appends to it.
    run_state().ammeter_list.clear();
    NgSpiceCircuit::parseAmmeterLine(c.line);
    ASSERT_EQ(run_state().ammeter_list.size(), c.added ? 1u : 0u);
    if (!c.added)
        return;
    const AmmeterProbe& a = run_state().ammeter_list[0];
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.name, c.name);
    // A node of "0" or a non-numeric name such as "OUT" gives an empty expression instead of
    // "V(n)". Both stored values start at 0.0.
    ASSERT_EQ(a.nodes.size(), 2u);
    EXPECT_EQ(a.nodes[0].first, c.first);
    EXPECT_EQ(a.nodes[1].first, c.second);
    EXPECT_EQ(a.nodes[0].second, 0.0);
    EXPECT_EQ(a.nodes[1].second, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Lines, AmmeterLine,
                         ::testing::Values(AmmeterCase{"XAM1 3 5 AMMETER", true, "XAM1", "V(3)", "V(5)"},
                                           AmmeterCase{"XAM2 4 0 AMMETER", true, "XAM2", "V(4)", ""},
                                           AmmeterCase{"XAM3 OUT 2 AMMETER", true, "XAM3", "", "V(2)"},
                                           AmmeterCase{"XAM4  7   8", true, "XAM4", "V(7)", "V(8)"},
                                           AmmeterCase{"XAM5 3", false, "", "", ""},
                                           AmmeterCase{"xam6 3 5 ammeter", false, "", "", ""},
                                           AmmeterCase{"R1 3 5 1k", false, "", "", ""}),
                         tarnek_test::named_by(&AmmeterCase::line));

struct DoubleCase
{
    const char* text;
    double value;
};

void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}

class ParseDouble : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(ParseDouble, ReadsTheLeadingNumber)
{
    // Exact equality is intended. Text with no number, and an out-of-range value such as "1e999",
    // both give 0.
    EXPECT_EQ(NgSpiceCircuit::parseDouble(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDouble,
                         ::testing::Values(DoubleCase{"3", 3}, DoubleCase{"  2.5x", 2.5}, DoubleCase{"0", 0},
                                           DoubleCase{"OUT", 0}, DoubleCase{"", 0}, DoubleCase{"1e999", 0},
                                           DoubleCase{"-4", -4}),
                         tarnek_test::named_by([](const DoubleCase& c) { return tarnek_test::spelled(c.text); }));

// Netlist preparation on a circuit object; building the object with an
// empty netlist loads nothing that matters into ngspice.
class PrepareNetlist : public ::testing::Test
{
protected:
    // Copies the circuit's array up to its terminating null pointer.
    std::vector<std::string> lines()
    {
        std::vector<std::string> result;
        char** array = circuit.lines();
        for (; *array != nullptr; ++array)
            result.emplace_back(*array);
        return result;
    }

    // Built from an empty netlist so that each test's prepareNetlist call supplies the only lines.
    NgSpiceCircuit circuit{""};
};

TEST_F(PrepareNetlist, EmptyNetlistGivesOnlyTheNullEntry)
{
    run_state().analysis_kind = ANALYSIS_AC;
    circuit.prepareNetlist("");
    EXPECT_EQ(circuit.lines()[0], nullptr);
    // An empty text leaves the analysis kind as it was, but it still clears the ammeter list.
    EXPECT_EQ(run_state().analysis_kind, ANALYSIS_AC);
    EXPECT_TRUE(run_state().ammeter_list.empty());
}

TEST_F(PrepareNetlist, LinesAreCutAtLineFeedsKeepingCarriageReturns)
{
    circuit.prepareNetlist("title\r\nR1 1 0 1k\r\n\r\n\n   \n.tran 1u 5M\r\n.end");
    // A line holding only "\r" survives, while a truly empty line is dropped. The "5M" on the
    // .tran line becomes "5E6".
    EXPECT_EQ(lines(), (std::vector<std::string>{"title\r", "R1 1 0 1k\r", "\r", "   ", ".tran 1u 5E6\r", ".end"}));
    EXPECT_EQ(run_state().analysis_kind, ANALYSIS_TRAN);
}

TEST_F(PrepareNetlist, CommentWithAnAnalysisDecides)
{
    // The comment's fourth blank-separated token ("10") gives the start.
    circuit.prepareNetlist("t\n* .ac dec 10 5 1k\n.tran 1u 1m 0.2m\n.end\n");
    EXPECT_EQ(run_state().analysis_kind, ANALYSIS_AC);
    EXPECT_DOUBLE_EQ(run_state().analysis_start, 10);
}

TEST_F(PrepareNetlist, AmmetersOfTheLatestNetlistOnly)
{
    circuit.prepareNetlist("t\nXAM1 1 2 AMMETER\nXAM2 2 3 AMMETER\n.end\n");
    ASSERT_EQ(run_state().ammeter_list.size(), 2u);
    // The second call replaces the earlier probes instead of adding to them.
    circuit.prepareNetlist("t\nXAM9 4 0 AMMETER\n.end\n");
    ASSERT_EQ(run_state().ammeter_list.size(), 1u);
    EXPECT_EQ(run_state().ammeter_list[0].name, "XAM9");
}

TEST_F(PrepareNetlist, ControlSectionsAreDroppedWithOneWarning)
{
    // Cleared so that the warning count reflects this call alone. Two sections still give a single
    // warning.
    ngspice_messages().clear();
    circuit.prepareNetlist("t\n.control\nshell x\n.endc\nR1 1 0 1k\n.control\nwrite f\n.endc\n.end\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"t", "R1 1 0 1k", ".end"}));
    EXPECT_EQ(ngspice_messages().warnings(), std::vector<std::string>{control_section_warning});
}

}  // namespace
