// The netlist-to-circuit converter: one table of netlists with the exact
// trace and the records each must give, run twice: in this process (the
// trace read back from standard output), and through the test tool
// tarnek-netlist-trace as a separate process (trace on its standard output,
// records as JSON on its standard error, exit status 0).

#include "ngspice/netlistToCircuit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "ngspice/tools/netlistRecordsJson.h"

extern char** environ;

namespace {

using nlohmann::json;

const std::string kHeader =
    "\n<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" "
    "NLsteps=\"100000\" reaStep=\"1000000\" animate=\"0\" >\n";
const std::string kSeparator = " ------------------------ \n";

struct ConversionCase
{
    const char* label;
    std::string netlist;
    std::string trace;    // everything after the header lines
    std::string records;  // JSON
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.label << ": " << ::testing::PrintToString(c.netlist);
}

const ConversionCase kCases[] = {
    {"EmptyText", "", "", "[]"},
    {"TitleAlone", "* a title that looks like a comment\n", "", "[]"},
    {"ResistorOfFourTokens", "title\nR1 a b 10k\n", "R\na\nb\n  Resistance: 10k\n" + kSeparator,
     R"([{"letter":"R","name":"R1","nodes":["a","b"],"params":{"Resistance":"10k"},"type":"Resistor","value":"10k"}])"},
    // The model line begins with "." and ends the conversion.
    {"DiodeAndItsModel", "title\nD1 a k 1N4148\n.model 1N4148 D(Is=2.52n)\nR1 a b 1k\n",
     "D\na\nk\n  VoltageDrop: 1N4148\n" + kSeparator + ".model 1N4148 D(Is=2.52n)\n",
     R"([{"letter":"D","name":"D1","nodes":["a","k"],"params":{"VoltageDrop":"1N4148"},"type":"Diode",
          "value":"1N4148"}])"},
    {"CapacitorWithInitialCondition", "title\nC1 a b 1u IC=0\n", "C\na\nb\n  Capacitance: 1u\n" + kSeparator,
     R"([{"letter":"C","name":"C1","nodes":["a","b"],"params":{"Capacitance":"1u"},"type":"Capacitor",
          "value":"IC=0"}])"},
    {"ResistorWithABlankAtItsEnd", "title\nR1 a b 10k \n", "R\na\nb\n  Resistance: 10k\n" + kSeparator,
     R"([{"letter":"R","name":"R1","nodes":["a","b"],"params":{"Resistance":"10k"},"type":"Resistor","value":""}])"},
    // Records in line order; X takes no "params:" words.
    {"TransistorRailAndInstance", "title\nQ1 c b e 2N2222\nV1 in 0 DC 5\nX1 a b c amp params: gain=10\n",
     "Q\nc\nb\ne\n" + kSeparator + "V\nin\n0\n" + kSeparator + "X\na\nb\nc\n" + kSeparator,
     R"([{"letter":"Q","name":"Q1","nodes":["c","b","e"],"params":{},"type":"BJT","value":"2N2222"},
         {"letter":"V","name":"V1","nodes":["in","0"],"params":{},"type":"Rail","value":"5"},
         {"letter":"X","name":"X1","nodes":["a","b","c"],"params":{},"type":"3","value":"gain=10"}])"},
    // Letters without a node count take up to five nodes, none printed.
    {"BatteryAndSevenTokenSource", "title\nE1 p n 9\nS1 a b c d e f\n", "E\n" + kSeparator + "S\n" + kSeparator,
     R"([{"letter":"E","name":"E1","nodes":["p","n","9"],"params":{},"type":"Battery","value":"9"},
         {"letter":"S","name":"S1","nodes":["a","b","c","d","e"],"params":{},"type":"WaveGen","value":"f"}])"},
    {"ResistorEndingAfterItsFirstNode", "title\nR1 a\n", "R\na\n" + kSeparator,
     R"([{"letter":"R","name":"R1","nodes":["a"],"params":{},"type":"Resistor","value":"a"}])"},
    // Two blanks give an empty node; a tab is part of its token.
    {"TwoBlanksAndATab", "title\nR1 a  b 5\nR2\ta b 7\n",
     "R\na\n\n  Resistance: b\n" + kSeparator + "R\nb\n7\n" + kSeparator,
     R"([{"letter":"R","name":"R1","nodes":["a",""],"params":{"Resistance":"b"},"type":"Resistor","value":"5"},
         {"letter":"R","name":"R2\ta","nodes":["b","7"],"params":{},"type":"Resistor","value":"7"}])"},
    // A carriage return stays in its line; a line of one is skipped.
    {"CarriageReturns", "title\r\nL1 a b 1m\r\n\r\nC1 a b 2u\r\n",
     "L\na\nb\n  Inductance: 1m\r\n" + kSeparator + "C\na\nb\n  Capacitance: 2u\r\n" + kSeparator,
     R"([{"letter":"L","name":"L1","nodes":["a","b"],"params":{"Inductance":"1m\r"},"type":"Inductor",
          "value":"1m\r"},
         {"letter":"C","name":"C1","nodes":["a","b"],"params":{"Capacitance":"2u\r"},"type":"Capacitor",
          "value":"2u\r"}])"},
    {"DotLineInTheMiddle", "title\nR1 a b 1\n.end\nR2 c d 2\n", "R\na\nb\n  Resistance: 1\n" + kSeparator + ".end\n",
     R"([{"letter":"R","name":"R1","nodes":["a","b"],"params":{"Resistance":"1"},"type":"Resistor","value":"1"}])"},
    {"EmptyLineInTheMiddle", "title\nR1 a b 1\n\nR2 c d 2\n", "R\na\nb\n  Resistance: 1\n" + kSeparator + "\n",
     R"([{"letter":"R","name":"R1","nodes":["a","b"],"params":{"Resistance":"1"},"type":"Resistor","value":"1"}])"},
    // No item type for these: no record, no trace line.
    {"SkippedLines", "title\n* comment\n+ continued 5\nr1 a b 1\nZ1 a b\n R2 a b 2\nGND 0\nR3 a b 3\n",
     "R\na\nb\n  Resistance: 3\n" + kSeparator,
     R"([{"letter":"R","name":"R3","nodes":["a","b"],"params":{"Resistance":"3"},"type":"Resistor","value":"3"}])"},
    // The trace carries the bytes as they are; the JSON replaces them.
    {"InvalidUtf8", "title\nR1 a\xff b 1\n", "R\na\xff\nb\n  Resistance: 1\n" + kSeparator,
     "[{\"letter\":\"R\",\"name\":\"R1\",\"nodes\":[\"a\xef\xbf\xbd\",\"b\"],\"params\":{\"Resistance\":\"1\"},"
     "\"type\":\"Resistor\",\"value\":\"1\"}]"},
};

class NetlistToCircuit : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(NetlistToCircuit, GivesTheRecordsAndTheTrace)
{
    const ConversionCase& c = GetParam();
    StdoutCapture out;
    const std::vector<NetlistElement> records = netlist_to_circuit(c.netlist);
    EXPECT_EQ(out.text(), kHeader + c.trace);
    EXPECT_EQ(json::parse(netlist_records_json(records)), json::parse(c.records));
}

INSTANTIATE_TEST_SUITE_P(Table, NetlistToCircuit, ::testing::ValuesIn(kCases),
                         tarnek_test::named_by(&ConversionCase::label));

TEST(NetlistToCircuitCalls, EachCallPrintsItsOwnHeaderAndStartsAfresh)
{
    StdoutCapture out;
    EXPECT_EQ(netlist_to_circuit("title\nR1 a b 1\n").size(), 1u);
    EXPECT_TRUE(netlist_to_circuit("title\n").empty());
    EXPECT_EQ(out.text(), kHeader + "R\na\nb\n  Resistance: 1\n" + kSeparator + kHeader);
}

// The records are plain values: a copy keeps every field.
TEST(NetlistToCircuitCalls, RecordsCopyWhole)
{
    StdoutCapture out;
    const std::vector<NetlistElement> records = netlist_to_circuit("title\nC1 x y 4n IC=1\n");
    ASSERT_EQ(records.size(), 1u);
    const NetlistElement copy = records.front();
    EXPECT_EQ(netlist_records_json({copy}), netlist_records_json(records));
}

// --- The same table through the tool ---

struct ToolRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the tool with `input` on its standard input; its two output streams
// go to files, so neither side can block on a full pipe.
ToolRun run_tool(const std::string& input)
{
    ToolRun run;
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "netlist-trace-XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) {
        ADD_FAILURE() << "no temporary folder";
        return run;
    }
    const std::filesystem::path folder = folderTemplate;
    const std::string in = (folder / "in").string();
    const std::string out = (folder / "out").string();
    const std::string err = (folder / "err").string();
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = TARNEK_NETLIST_TRACE_PATH;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        run.out = read_file(out);
        run.err = read_file(err);
    } else {
        ADD_FAILURE() << "cannot start " << path;
    }
    std::filesystem::remove_all(folder);
    return run;
}

class NetlistToCircuitTool : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(NetlistToCircuitTool, PrintsTheTraceAndWritesTheRecordsAsOneJsonLine)
{
    const ConversionCase& c = GetParam();
    const ToolRun run = run_tool(c.netlist);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHeader + c.trace);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    const json records = json::parse(run.err, nullptr, false);
    ASSERT_FALSE(records.is_discarded()) << run.err;
    EXPECT_EQ(run.err, records.dump() + "\n");  // compact
    EXPECT_EQ(records, json::parse(c.records));
}

INSTANTIATE_TEST_SUITE_P(Table, NetlistToCircuitTool, ::testing::ValuesIn(kCases),
                         tarnek_test::named_by(&ConversionCase::label));

}  // namespace
