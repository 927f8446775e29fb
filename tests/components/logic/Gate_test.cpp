// The gates in small circuits: rails on the inputs, the output read from its
// pin and its node. Truth tables of the four kinds, inversion, the buffer's
// output enable and the rule every run starts with.

#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/logic/Buffer.h"
#include "components/logic/Gate.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

// A gate "G-1" of `type` with `inputs` rails "R-k" wired to its inputs and
// its output loaded by 1 kOhm to ground.
std::string gate_circuit(const std::string& type, const std::vector<int>& levels, const Attributes& gate = {})
{
    // The 1 kOhm load to ground forms a divider with the gate's output impedance, so a high output
    // reads below the 5 V rail; kHighVolts below is that reading.
    std::string text = item(type, "G-1", gate) + item("Resistor", "Load-1", {{"Resistance", "1 k"}})
                       + item("Ground", "Ground-1") + wire("G-1-out", "Load-1-lPin")
                       + wire("Load-1-rPin", "Ground-1-Gnd");
    // One rail per entry of `levels`, with rail k wired to input k. A nonzero level gives 5 V and
    // zero gives 0 V, so {1, 0} puts R-0 at 5 V on in0 and R-1 at 0 V on in1.
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const std::string rail = "R-" + std::to_string(k);
        text += item("Rail", rail, {{"Voltage", levels[k] ? "5" : "0"}})
                + wire(rail + "-outnod", "G-1-in" + std::to_string(k));
    }
    return text;
}

// 5 V through the 40 ohm output into 1 kOhm.
constexpr double kHighVolts = 5.0 * 1000 / 1040;

// One row of a truth table: the item type, one level per input (nonzero is high) and the expected
// output state.
struct TruthCase
{
    const char* type;
    std::vector<int> inputs;
    bool out;
};

// GoogleTest prints a failing parameter through this overload; the text shows the type and inputs
// but not the expected output.
void PrintTo(const TruthCase& c, std::ostream* os)
{
    *os << c.type << " " << ::testing::PrintToString(c.inputs);
}

class TruthTables : public ::testing::TestWithParam<TruthCase>
{
};

TEST_P(TruthTables, OutputFollowsTheInputsOnceTheyChange)
{
    const TruthCase& k = GetParam();
    Attributes gate;
    // Two-input gates need no attribute, and the buffer has a single input. Three-input rows set
    // Num_Inputs, except for the Xor Gate, which has no such property (the property test at the
    // end checks this).
    if (k.inputs.size() == 3 && std::string(k.type) != "Xor Gate")
        gate.push_back({"Num_Inputs", "3"});
    // Every input starts low and takes its level during the run: the output
    // follows the first change of a watched node (and stays low without one).
    PartCircuit c(gate_circuit(k.type, std::vector<int>(k.inputs.size(), 0), gate));
    // One window with every input at 0 V comes first, so raising a rail to 5 V afterwards is a
    // change of a watched node. Rows whose inputs all stay at 0 V change nothing, and they expect
    // the low output that results.
    c.start();
    c.windows(1);
    for (std::size_t i = 0; i < k.inputs.size(); ++i)
        ASSERT_TRUE(c.set("R-" + std::to_string(i), "Voltage", k.inputs[i] ? "5" : "0"));
    // Two windows pass after the change before the reading. Both the pin's logic state and the
    // node voltage through the load are checked.
    c.windows(2);
    EXPECT_EQ(c.get<Gate>("G-1")->getOutPins()[0]->getOutState(), k.out);
    EXPECT_NEAR(c.volt("G-1-out"), k.out ? kHighVolts : 0.0, 1e-6);
}

// Rows cover And and Or with two and three inputs, Xor with two and the one-input buffer; each
// test name is built from the type and the input levels.
INSTANTIATE_TEST_SUITE_P(
    Gate, TruthTables,
    ::testing::Values(TruthCase{"And Gate", {0, 0}, false}, TruthCase{"And Gate", {1, 0}, false},
                      TruthCase{"And Gate", {0, 1}, false}, TruthCase{"And Gate", {1, 1}, true},
                      TruthCase{"And Gate", {1, 1, 0}, false}, TruthCase{"And Gate", {1, 1, 1}, true},
                      TruthCase{"Or Gate", {0, 0}, false}, TruthCase{"Or Gate", {1, 0}, true},
                      TruthCase{"Or Gate", {0, 1}, true}, TruthCase{"Or Gate", {1, 1}, true},
                      TruthCase{"Or Gate", {0, 0, 0}, false}, TruthCase{"Or Gate", {0, 0, 1}, true},
                      TruthCase{"Xor Gate", {0, 0}, false}, TruthCase{"Xor Gate", {1, 0}, true},
                      TruthCase{"Xor Gate", {0, 1}, true}, TruthCase{"Xor Gate", {1, 1}, false},
                      TruthCase{"Buffer", {0}, false}, TruthCase{"Buffer", {1}, true}),
    tarnek_test::named_by([](const TruthCase& c) { return tarnek_test::test_name(c.type, c.inputs); }));

// Like TruthCase, plus the attributes that set up the inversion.
struct InversionCase
{
    const char* type;
    Attributes attributes;
    std::vector<int> inputs;
    bool out;
};

void PrintTo(const InversionCase& c, std::ostream* os)
{
    *os << c.type << " " << updates_text(c.attributes) << " " << ::testing::PrintToString(c.inputs);
}

class Inversions : public ::testing::TestWithParam<InversionCase>
{
};

TEST_P(Inversions, MakeInvertersNorsAndNands)
{
    const InversionCase& k = GetParam();
    // Here every rail starts at 5 V and low inputs are then moved to 0.2 V, so each low input is a
    // node change. Inputs that stay high change nothing.
    PartCircuit c(gate_circuit(k.type, std::vector<int>(k.inputs.size(), 1), k.attributes));
    c.start();
    c.windows(1);
    for (std::size_t i = 0; i < k.inputs.size(); ++i)
        ASSERT_TRUE(c.set("R-" + std::to_string(i), "Voltage", k.inputs[i] ? "5" : "0.2"));
    c.windows(2);
    EXPECT_NEAR(c.volt("G-1-out"), k.out ? kHighVolts : 0.0, 1e-6);
}

// Invert_Inputs and Inverted each turn the buffer into an inverter. With inverted inputs the And
// acts as a Nor ({0, 0} gives high) and the Or as a Nand ({1, 0} gives high); invertPins "in0"
// inverts the one named pin.
INSTANTIATE_TEST_SUITE_P(Gate, Inversions,
                         ::testing::Values(InversionCase{"Buffer", {{"Invert_Inputs", "true"}}, {0}, true},
                                           InversionCase{"Buffer", {{"Invert_Inputs", "true"}}, {1}, false},
                                           InversionCase{"Buffer", {{"Inverted", "true"}}, {0}, true},
                                           InversionCase{"Buffer", {{"Inverted", "true"}}, {1}, false},
                                           InversionCase{"And Gate", {{"Invert_Inputs", "true"}}, {0, 0}, true},
                                           InversionCase{"And Gate", {{"Invert_Inputs", "true"}}, {0, 1}, false},
                                           InversionCase{"Or Gate", {{"Invert_Inputs", "true"}}, {1, 1}, false},
                                           InversionCase{"Or Gate", {{"Invert_Inputs", "true"}}, {1, 0}, true},
                                           InversionCase{"Buffer", {{"invertPins", "in0"}}, {0}, true}),
                         tarnek_test::named_by([](const InversionCase& c) {
                             return tarnek_test::test_name(c.type, c.attributes, c.inputs);
                         }));

TEST(Gate, AnInputBetweenTheThresholdsKeepsItsReading)
{
    // Input_High_V 3 and Input_Low_V 1 leave a band between 1 V and 3 V. A 2 V input inside that
    // band keeps the last reading: high after 5 V and low after 0.5 V.
    PartCircuit c(gate_circuit("Buffer", {1}, {{"Input_High_V", "3"}, {"Input_Low_V", "1"}}));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
    ASSERT_TRUE(c.set("R-0", "Voltage", "2"));
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
    ASSERT_TRUE(c.set("R-0", "Voltage", "0.5"));
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), 0.0, 1e-6);
    ASSERT_TRUE(c.set("R-0", "Voltage", "2"));
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), 0.0, 1e-6);
}

TEST(Gate, OutputLevelsAndImpedanceComeFromTheFamily)
{
    PartCircuit c(gate_circuit("Buffer", {1}, {{"Out_High_V", "3.3"}, {"Out_Imped", "100"}}));
    c.start();
    c.windows(2);
    // 3.3 V through the 100 ohm output into the 1 kOhm load gives 3.3 * 1000 / 1100 = 3.0 V at the
    // output node.
    EXPECT_NEAR(c.volt("G-1-out"), 3.3 * 1000 / 1100, 1e-6);
}

// A buffer with its enable pin wired to a rail "En".
std::string tristate_buffer(const char* enable)
{
    // `enable` is the voltage text of the rail wired to the buffer's Pin_outEnable.
    return gate_circuit("Buffer", {1}, {{"Tristate", "true"}}) + item("Rail", "En", {{"Voltage", enable}})
           + wire("En-outnod", "G-1-Pin_outEnable");
}

TEST(Gate, ATristateBufferDrivesWhileItsEnableIsLowOnly)
{
    PartCircuit c(tristate_buffer("5"));
    const IoPin* out = c.get<Gate>("G-1")->getOutPins()[0];
    c.start();
    // While the enable is at 5 V the output is in high impedance, and the load pulls its node to 0
    // V; at 0 V the buffer drives.
    c.windows(2);
    EXPECT_TRUE(out->getStateZ());
    EXPECT_NEAR(c.volt("G-1-out"), 0.0, 1e-6);
    ASSERT_TRUE(c.set("En", "Voltage", "0"));
    c.windows(2);
    EXPECT_FALSE(out->getStateZ());
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);

    // After the enable goes back high, one window is enough to release the output.
    ASSERT_TRUE(c.set("En", "Voltage", "5"));
    c.windows(1);
    EXPECT_TRUE(out->getStateZ());
    // "Tristate" off takes the enable pin off its wire. The pin still reads
    // its node, so this run stays in high impedance; the next one drives.
    ASSERT_TRUE(c.set("G-1", "Tristate", "false"));
    EXPECT_EQ(c.circuit()->getPin("G-1-Pin_outEnable")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("En-outnod")->getConnector(), nullptr);
    EXPECT_TRUE(out->getStateZ());
    c.stop();
    c.start();
    c.windows(2);
    EXPECT_FALSE(out->getStateZ());
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
}

TEST(Gate, ABufferWithoutTristateIgnoresItsEnablePin)
{
    // Without Tristate, 5 V on the enable pin does not hold the output off.
    PartCircuit c(gate_circuit("Buffer", {1}) + item("Rail", "En", {{"Voltage", "5"}})
                  + wire("En-outnod", "G-1-Pin_outEnable"));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
}

// Every run starts with the output at "initHigh", whatever the inputs; the
// first change of a watched node brings the inputs in.
TEST(Gate, TheRunStartsAtInitHighUntilAnInputNodeChanges)
{
    PartCircuit c(gate_circuit("And Gate", {0, 0}, {{"initHigh", "true"}}));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
    // 0.3 V on R-1 still reads low, but it is a change of that node, so the And of two lows now
    // reaches the output.
    ASSERT_TRUE(c.set("R-1", "Voltage", "0.3"));
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), 0.0, 1e-6);

    // R-1 returns to 0 V before the restart, so the inputs are low at the start, and the high
    // reading afterwards can come only from initHigh.
    ASSERT_TRUE(c.set("R-1", "Voltage", "0"));
    c.stop();
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6) << "every run starts at initHigh";
}

TEST(Gate, AnInverterWhoseInputStaysAt0VStaysLow)
{
    // An inverted 0 V input would read high, yet no node changes, so the output keeps its low
    // start. Only after the rail goes to 5 V and back does the inverted reading reach the output.
    PartCircuit c(gate_circuit("Buffer", {0}, {{"Invert_Inputs", "true"}}));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("G-1-out"), 0.0, 1e-6);
    ASSERT_TRUE(c.set("R-0", "Voltage", "5"));
    c.windows(1);
    ASSERT_TRUE(c.set("R-0", "Voltage", "0"));
    c.windows(1);
    EXPECT_NEAR(c.volt("G-1-out"), kHighVolts, 1e-6);
}

TEST(Gate, EachKindDeclaresItsGroupsAndTheBufferItsEnablePin)
{
    // These parts need no wires, since only their property groups, properties and pins are read.
    PartCircuit c(item("Buffer", "B-2") + item("And Gate", "A-1") + item("Or Gate", "O-1") + item("Xor Gate", "X-1"));
    auto names = [&c](const std::string& id) {
        std::vector<std::string> groups;
        for (const propGroup& g : c.get(id)->getPropGroups())
            groups.push_back(g.name);
        return groups;
    };
    // Only the buffer has a Main group. initHigh exists on the And gate but not on the Or;
    // Num_Inputs exists on the Or with unit _Inputs but not on the Xor; only the buffer is checked
    // for Tristate and the enable pin.
    EXPECT_EQ(names("B-2"), (std::vector<std::string>{"CompBase", "Main", "Electric", "Timing"}));
    EXPECT_EQ(names("A-1"), (std::vector<std::string>{"CompBase", "Electric", "Timing"}));
    EXPECT_NE(c.get("A-1")->getProperty("initHigh"), nullptr);
    EXPECT_EQ(c.get("O-1")->getProperty("initHigh"), nullptr);
    EXPECT_EQ(c.get("O-1")->getProperty("Num_Inputs")->getUnit(), "_Inputs");
    EXPECT_EQ(c.get("X-1")->getProperty("Num_Inputs"), nullptr);
    EXPECT_NE(c.get("B-2")->getProperty("Tristate"), nullptr);
    ASSERT_NE(c.circuit()->getPin("B-2-Pin_outEnable"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("B-2-in0")->getId(), "B-2-in0");
    EXPECT_EQ(c.circuit()->getPin("B-2-out")->getId(), "B-2-out");
}

}  // namespace
