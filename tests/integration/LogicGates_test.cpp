// Gates in real-time runs as the host sees them: rails on the inputs, a red
// LED through 220 ohm on every output ("163" behind a high output, "0"
// behind a low one, "111" behind a 3.3 V high level), property updates and
// their refusals, and logic families from a family file beside the engine.

#include <filesystem>
#include <fstream>

#include "LogicRun.h"

namespace {

using namespace logic_run;

// A gate with its inputs on rails at the given voltages and an LED on its
// output.
void gate(CircuitText& c, const std::string& type, const std::string& id, const std::vector<const char*>& inputs,
          const std::string& ledId, const std::string& attributes = "")
{
    c.item(type, id, attributes);
    for (std::size_t k = 0; k < inputs.size(); ++k)
        c.railOn(id + "-in" + std::to_string(k), inputs[k]);
    c.led(id + "-out", ledId);
}

class LogicGates : public LogicRun
{
};

TEST_F(LogicGates, TruthTablesEnableThresholdsAndTheStartRule)
{
    CircuitText c;
    LedStates expected;
    const struct
    {
        const char* type;
        const char* name;
        const char* results;  // rows 00, 01, 10, 11
    } kinds[] = {{"And Gate", "and", "0001"}, {"Or Gate", "or", "0111"}, {"Xor Gate", "xor", "0110"}};
    for (const auto& kind : kinds) {
        for (int row = 0; row < 4; ++row) {
            const std::string bits = std::string(1, '0' + (row >> 1)) + std::string(1, '0' + (row & 1));
            const std::string led = std::string("Led-") + kind.name + bits;
            gate(c, kind.type, std::string(kind.type) + "-" + bits, {row & 2 ? "5" : "0", row & 1 ? "5" : "0"}, led);
            expected[led] = kind.results[row] == '1' ? "163" : "0";
        }
    }
    gate(c, "And Gate", "And Gate-111", {"5", "5", "5"}, "Led-and111", "Num_Inputs=\"3\"");
    gate(c, "And Gate", "And Gate-110", {"5", "5", "0"}, "Led-and110", "Num_Inputs=\"3\"");
    expected["Led-and111"] = "163";
    expected["Led-and110"] = "0";

    // A buffer with "Tristate" drives while its enable is low only.
    for (const char* enable : {"5", "0"}) {
        const std::string id = std::string("Buffer-en") + enable;
        gate(c, "Buffer", id, {"5"}, std::string("Led-en") + enable, "Tristate=\"true\"");
        c.railOn(id + "-Pin_outEnable", enable);
    }
    expected["Led-en5"] = "0";
    expected["Led-en0"] = "163";

    // Levels and thresholds from the item line: a 3.3 V high level; an input
    // at 3.5 V under a 4 V threshold stays low, over a 3 V one reads high.
    gate(c, "Buffer", "Buffer-3v3", {"5"}, "Led-3v3", "Out_High_V=\"3.3\"");
    gate(c, "Buffer", "Buffer-th4", {"3.5"}, "Led-th4", "Input_High_V=\"4\"");
    gate(c, "Buffer", "Buffer-th3", {"3.5"}, "Led-th3", "Input_High_V=\"3\"");
    expected["Led-3v3"] = "111";
    expected["Led-th4"] = "0";
    expected["Led-th3"] = "163";

    // Every run starts with the output at "initHigh", whatever the inputs:
    // an AND held low starts high, an inverter held at 0 V starts low.
    gate(c, "And Gate", "And Gate-init", {"0", "0"}, "Led-init", "initHigh=\"true\"");
    gate(c, "Buffer", "Buffer-inv0", {"0"}, "Led-inv0", "Invert_Inputs=\"true\"");
    expected["Led-init"] = "163";
    expected["Led-inv0"] = "0";

    // An inverter whose input changes follows it.
    c.item("Buffer", "Buffer-inv", "Invert_Inputs=\"true\"");
    const std::string rail = c.railOn("Buffer-inv-in0", "5");
    c.led("Buffer-inv-out", "Led-inv");
    expected["Led-inv"] = "0";

    start(c);
    ASSERT_TRUE(ledsShow(expected));

    ASSERT_EQ(update(rail, "Voltage", "0"), true);
    expected["Led-inv"] = "163";
    EXPECT_TRUE(ledsShow(expected));
}

TEST_F(LogicGates, RefusedUpdatesLeaveTheRunGoingAndACountChangeStopsIt)
{
    CircuitText c;
    gate(c, "And Gate", "And Gate-1", {"5", "5"}, "Led-1");
    start(c);
    ASSERT_TRUE(ledsShow({{"Led-1", "163"}}));

    const std::pair<const char*, const char*> refused[] = {{"Family", "Nosuch"},
                                                           {"Num_Inputs", "100000"},
                                                           {"Num_Inputs", "1"},
                                                           {"Oen_Imped", "0"},
                                                           {"Input_Imped", "nan"}};
    for (const auto& [property, value] : refused)
        EXPECT_EQ(update("And Gate-1", property, value), false) << property << " " << value;
    EXPECT_TRUE(running());
    EXPECT_TRUE(ledsShow({{"Led-1", "163"}}));

    EXPECT_EQ(update("And Gate-1", "Num_Inputs", "3"), true);
    EXPECT_TRUE(stopped());

    CircuitText next;
    gate(next, "Or Gate", "Or Gate-1", {"0", "5"}, "Led-2");
    start(next);
    EXPECT_TRUE(ledsShow({{"Led-2", "163"}}));
}

// Rows of the family file: the second line leaves out "outHip" and carries
// the first line's; the third holds a value that is not a number and ends
// the reading, so "After" never exists.
void write_family_file(const std::filesystem::path& runFolder)
{
    std::ofstream(runFolder / "bin" / "data" / "logic_families.model")
        << "LowOut=1;supply=5;inpLHp=0.5;inpHLp=0.5;outHip=0.66;outImp=40\n"
           "Carry=1;inpLHp=0.9\n"
           "Bad=1;supply=x\n"
           "After=1;outHip=0.2\n";
}

// An engine with the family file beside it.
class LogicFamilyFile : public LogicRun
{
protected:
    tarnek_test::EngineOptions engineOptions() const override { return preparedCopy(write_family_file); }
};

TEST_F(LogicFamilyFile, FamiliesFromTheFileBesideTheEngineSetThresholdsAndLevels)
{
    CircuitText c;
    // 3.3 V high level from the first line.
    gate(c, "Buffer", "Buffer-low", {"5"}, "Led-low", "Family=\"LowOut\"");
    // A 4.5 V threshold from the second line: 4 V reads low and the
    // inverter drives the carried 3.3 V; with the default 2.5 V it reads
    // high.
    gate(c, "Buffer", "Buffer-carry", {"4"}, "Led-carry", "Family=\"Carry\" Invert_Inputs=\"true\"");
    gate(c, "Buffer", "Buffer-default", {"4"}, "Led-default", "Family=\"Default\" Invert_Inputs=\"true\"");
    start(c);
    ASSERT_TRUE(ledsShow({{"Led-low", "111"}, {"Led-carry", "111"}, {"Led-default", "0"}}));

    EXPECT_EQ(update("Buffer-low", "Family", "After"), false);
    EXPECT_EQ(update("Buffer-low", "Family", "Bad"), false);
    EXPECT_EQ(update("Buffer-low", "Family", "Carry"), true);
    const std::string log = engine->readLog();
    EXPECT_NE(log.find("logic_families.model"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad=1;supply=x"), std::string::npos) << log;
    EXPECT_TRUE(running());
}

}  // namespace
