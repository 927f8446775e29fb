// Logic subcircuits: the texts each setter hands to the inner components
// ("%f" levels with their unit, whole picoseconds), times kept in whole
// picoseconds and read in seconds, the defaults never sent, and the inner
// gates following the values written on the subcircuit.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SubcircuitFiles.h"
#include "components/subcircuits/LogicSubc.h"
#include "properties/comProperty.h"

namespace {

using namespace subc_test;
using part_test::item;
using part_test::wire;

// An inner component that records every text sent to it and has no
// property of its own.
class Recorder : public Component
{
public:
    // The id "Recorder-1" is the one the recorder reports as its own.
    Recorder() : Component("Recorder", "Recorder-1") {}
    // Every text is stored as name=value, so a test sees exactly what the subcircuit sent and in
    // what order.
    bool setPropStr(const std::string& name, const std::string& value) override
    {
        sent.push_back(name + "=" + value);
        return false;
    }
    std::vector<std::string> sent;
};

// A logic subcircuit without files, holding a recorder.
class RecordingLogic : public LogicSubc
{
public:
    // The recorder is put among the inner components so that the subcircuit's setters reach it
    // like any other inner part.
    RecordingLogic() : LogicSubc("Subcircuit", "Logic-1") { m_innerComponents.push_back(recorder = new Recorder); }
    // The property's write; what the recorder received.
    std::vector<std::string> write(const std::string& property, const std::string& text, bool applied = true)
    {
        // Clearing first makes the result hold only the texts of this one write.
        recorder->sent.clear();
        // The result of setValStr must equal `applied`, which lets a refused value be checked with
        // the same helper.
        EXPECT_EQ(getProperty(property)->setValStr(text), applied) << property << " " << text;
        return recorder->sent;
    }
    Recorder* recorder;
};

using Texts = std::vector<std::string>;

TEST(LogicSubc, TextsSentToTheInnerComponents)
{
    FileCircuit c;
    RecordingLogic logic;
    EXPECT_EQ(logic.getSubcKind(), SubcircuitItem::kLogic);
    EXPECT_TRUE(logic.recorder->sent.empty());  // the defaults are never sent
    struct Case
    {
        const char* property;
        const char* text;
        const char* sent;
    };
    // Levels and impedances go out with six decimals, so 0.0000004 becomes 0.000000. "2 k" is read
    // as 2000. Negative times become 0 ps. 18446744 s is 18446744000000000000 ps, just under 2^64
    // (18446744073709551616), so it is still sent.
    const std::vector<Case> cases = {
        {"Input_High_V", "3.3", "Input_High_V=3.300000 V"},
        {"Input_Low_V", "0.0000004", "Input_Low_V=0.000000 V"},
        {"Out_High_V", "-1.5", "Out_High_V=-1.500000 V"},
        {"Out_Low_V", "0", "Out_Low_V=0.000000 V"},
        {"Input_Imped", "1000000000", "Input_Imped=1000000000.000000 Ω"},
        {"Out_Imped", "100", "Out_Imped=100.000000 Ω"},
        {"Out_Imped", "2 k", "Out_Imped=2000.000000 Ω"},
        {"Tpd_ps", "10000 ps", "Tpd_ps=10000 ps"},
        {"Tpd_ps", "12345 ps", "Tpd_ps=12344 ps"},  // 1.2345e-8 s x 1e12 lies just below 12345
        {"Tr_ps", "-5", "Tr_ps=0 ps"},
        {"Tf_ps", "18446744 s", "Tf_ps=18446744000000000000 ps"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(logic.write(k.property, k.text), Texts{k.sent}) << k.property << " " << k.text;
    // The gate delay is the last Tpd written, 12344 ps, and the rise time is the 0 that came from
    // "-5".
    EXPECT_EQ(logic.gateDelayPs(), 12344u);
    EXPECT_EQ(logic.riseTimePs(), 0u);

    // The same value again is sent again.
    EXPECT_EQ(logic.write("Input_High_V", "3.3"), Texts{"Input_High_V=3.300000 V"});

    // Beyond 64 bits of picoseconds: refused, nothing sent, kept.
    StderrCapture err;
    // 1e8 s is 1e20 ps, which is above 2^64 (about 1.84e19). The write is refused, nothing is
    // sent, and the value is echoed as "1e+08 s".
    EXPECT_EQ(logic.write("Tf_ps", "1e8 s", false), Texts{});
    EXPECT_EQ(err.text(), "Error: Logic-1 Tf_ps: \"1e+08 s\" is more than 2^64 ps\n");
    // An infinite rise time is refused as well, so the 0 ps set before remains.
    EXPECT_FALSE(logic.setRiseTime(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(logic.riseTimePs(), 0u);
}

// The default gate delay of 10000 ps reads as 1e-8 s. A written text is kept as it was typed, so
// "2.5 ns" shows again while 2500 ps is stored.
TEST(LogicSubc, TimesAreReadInSeconds)
{
    FileCircuit c;
    RecordingLogic logic;
    EXPECT_DOUBLE_EQ(logic.getProperty("Tpd_ps")->getValue(), 1e-8);
    EXPECT_EQ(logic.getProperty("Tpd_ps")->getValStr(), "10000 ps");
    EXPECT_EQ(logic.getProperty("Tpd_ps")->getCaption(), "Gate Delay ");
    EXPECT_EQ(logic.getProperty("Out_Imped")->getUnit(), "Ω");
    logic.write("Tr_ps", "2.5 ns");
    EXPECT_EQ(logic.riseTimePs(), 2500u);
    EXPECT_EQ(logic.getProperty("Tr_ps")->getValStr(), "2.5 ns");
}

// The subcircuit "Gates" joins tunnel A to buffer B1's input and B1's output to tunnel Y. B1
// carries its own Out_High_V of 4, while B2 and the resistor keep their defaults.
class LogicFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string items = file_item("Tunnel", "1", "Name=\"A\" ") + file_item("Tunnel", "2", "Name=\"Y\" ")
                                  + file_item("Buffer", "B1", "Out_High_V=\"4\" ") + file_item("Buffer", "B2")
                                  + file_item("Resistor", "R") + file_wire("C1", "1-pin", "B1-in0")
                                  + file_wire("C2", "B1-out", "2-pin");
        write_subcircuit(c.data() / "subs", "Gates", package("type=\"subcLogic\"", pin("A") + pin("Y")),
                         subcircuit_file(items));
        c.addSets(item_set("subs", {"Gates"}));
    }
    // Returns the property value of the inner component with that id, and fails the test when no
    // such component exists.
    double inner(const std::string& id, const std::string& property)
    {
        for (Component* component : c.get<LogicSubc>("Gates-1")->getInnerComponents()) {
            if (component->getId() == id)
                return component->getProperty(property)->getValue();
        }
        ADD_FAILURE() << "no inner " << id;
        return 0;
    }
    // Puts Gates-1 with the given attributes next to a 5 V rail wired to its pin A.
    std::string fed(const part_test::Attributes& attributes = {})
    {
        return item("Subcircuit", "Gates-1", attributes) + item("Rail", "Rail-1", {{"Voltage", "5"}})
               + wire("Rail-1-outnod", "Gates-1-A");
    }

    FileCircuit c;
};

TEST_F(LogicFiles, TheInnerGatesKeepTheirValuesUntilOneIsWritten)
{
    EXPECT_EQ(c.load(fed()), "");
    auto* logic = c.get<LogicSubc>("Gates-1");
    ASSERT_NE(logic, nullptr);
    const std::vector<std::pair<const char*, double>> defaults = {
        {"Input_High_V", 2.5}, {"Input_Low_V", 2.5}, {"Input_Imped", 1e9}, {"Out_High_V", 5}, {"Out_Low_V", 0},
        {"Out_Imped", 40},     {"Tpd_ps", 1e-8},     {"Tr_ps", 3e-9},      {"Tf_ps", 4e-9}};
    for (const auto& [property, value] : defaults)
        EXPECT_DOUBLE_EQ(c.part().value("Gates-1", property), value) << property;
    // The subcircuit's default Out_High_V is 5, yet B1 keeps the 4 from its file line, because
    // defaults are never sent.
    EXPECT_DOUBLE_EQ(inner("1_B1", "Out_High_V"), 4);

    c.part().start();
    c.part().windows(3);
    // With 5 V on A, B1 drives Y to its own high level of 4 V.
    EXPECT_NEAR(c.part().volt("Gates-1-Y"), 4, 1e-9);
    c.part().stop();

    ASSERT_TRUE(c.part().set("Gates-1", "Input_High_V", "3.3"));
    EXPECT_DOUBLE_EQ(inner("1_B1", "Input_High_V"), 3.3);
    EXPECT_DOUBLE_EQ(inner("1_B2", "Input_High_V"), 3.3);
    // The resistor has no input level, so a write of Input_High_V leaves its 100 untouched.
    EXPECT_DOUBLE_EQ(inner("1_R", "Resistance"), 100);
    ASSERT_TRUE(c.part().set("Gates-1", "Out_Imped", "100"));
    EXPECT_DOUBLE_EQ(inner("1_B2", "Out_Imped"), 100);
    ASSERT_TRUE(c.part().set("Gates-1", "Tpd_ps", "20000"));
    // 20000 ps reaches the buffer and reads back as 2e-8 s.
    EXPECT_DOUBLE_EQ(inner("1_B1", "Tpd_ps"), 2e-8);
}

// A value on the subcircuit's item line is sent at load, so B1 gets 3.3 in place of its file's 4
// and drives Y to 3.3 V.
TEST_F(LogicFiles, ValuesOfTheItemLineReachTheGates)
{
    c.load(fed({{"Out_High_V", "3.3"}}));
    EXPECT_DOUBLE_EQ(inner("1_B1", "Out_High_V"), 3.3);
    c.part().start();
    c.part().windows(3);
    EXPECT_NEAR(c.part().volt("Gates-1-Y"), 3.3, 1e-9);
}

}  // namespace
