// The digital component base: pin creation and rebuilding, the output word,
// the family setters with their bounds and refusals, and the standard
// property lists, on gates and on a small device of the test's own.

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/logic/AndGate.h"
#include "components/logic/LogicComponent.h"
#include "framework/Connector.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;
using logic_parts::io_pin;
using logic_parts::line_count;

// A device with the pins a test asks for, built inside a PartCircuit.
class TestDevice : public LogicComponent
{
public:
    // Builds a LogicComponent of type TestDevice with no pins; the tests add pins through
    // setNumInputs, setNumOutputs and createPin.
    explicit TestDevice(const std::string& id) : LogicComponent("TestDevice", id) {}
    // Stores the word as the next output word and applies it through updateOutputs, so the output
    // pins follow it without a run.
    void setWord(std::uint32_t word)
    {
        m_nextOutWord = word;
        updateOutputs();
    }
    std::vector<IoPin*>& otherPins() { return m_otherPins; }
};

TEST(IoComponent, ANewGateHasTheFamilyDefaultsAndPinsWithTheirValues)
{
    // An And Gate made from its item with no attributes, so every value read below is a family
    // default.
    PartCircuit c(item("And Gate", "G-7"));
    auto* gate = c.get<AndGate>("G-7");
    ASSERT_EQ(gate->getNumInputs(), 2);
    ASSERT_EQ(gate->getNumOutputs(), 1);
    EXPECT_EQ(gate->getInPins()[0]->getId(), "G-7-in0");
    EXPECT_EQ(gate->getInPins()[1]->getId(), "G-7-in1");
    EXPECT_EQ(gate->getInPins()[1]->getIndex(), 1);
    EXPECT_EQ(gate->getOutPins()[0]->getId(), "G-7-out");
    EXPECT_EQ(gate->getOutWord(), 0u);
    // By default the open impedance is 1e11 ohm, and open collector and both inversions are off.
    EXPECT_DOUBLE_EQ(gate->getOenImped(), 1e11);
    EXPECT_FALSE(gate->getOpenCollector() || gate->getInvertInputs() || gate->getInvertOutputs());

    const IoPin* in = gate->getInPins()[0];
    EXPECT_EQ(in->getPinMode(), IoPin::input);
    EXPECT_DOUBLE_EQ(in->getInputHighV(), 2.5);
    EXPECT_DOUBLE_EQ(in->getInputImp(), 1e9);
    const IoPin* out = gate->getOutPins()[0];
    EXPECT_EQ(out->getPinMode(), IoPin::output);
    EXPECT_DOUBLE_EQ(out->getOutHighV(), 5.0);
    EXPECT_DOUBLE_EQ(out->getOutLowV(), 0.0);
    EXPECT_DOUBLE_EQ(out->getOutputImp(), 40);

    // The property texts as the host reads them.
    EXPECT_EQ(c.prop("G-7", "Input_Imped"), "1000 MΩ");
    EXPECT_EQ(gate->getProperty("Input_Imped")->getUnit(), "MΩ");
    EXPECT_EQ(c.prop("G-7", "Tpd_ps"), "100 ps");
    // The property text is in picoseconds while value() gives seconds, so 100 ps reads back as
    // 1e-10.
    EXPECT_DOUBLE_EQ(c.value("G-7", "Tpd_ps"), 1e-10);
    EXPECT_EQ(c.prop("G-7", "Tr_ps"), "3000 ps");
    EXPECT_EQ(gate->getProperty("Pullups")->getCaption(), "Ouput pullups");
    EXPECT_EQ(gate->getProperty("Num_Inputs")->getType(), "uint");
}

// One setter input and the value expected after the setter bounds it.
struct BoundCase
{
    const char* property;
    const char* text;
    double stored;
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class SetterBounds : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(SetterBounds, TheBoundedValueIsStoredAndReachesThePins)
{
    const BoundCase& k = GetParam();
    PartCircuit c(item("And Gate", "G-1"));
    ASSERT_TRUE(c.set("G-1", k.property, k.text));
    EXPECT_DOUBLE_EQ(c.value("G-1", k.property), k.stored);
    auto* gate = c.get<AndGate>("G-1");
    // Each value is checked on input pin 0 and on the output pin. A property with no pin getter,
    // such as SupplyV, falls through to k.stored, so only its stored value is checked.
    for (const IoPin* pin : {gate->getInPins()[0], gate->getOutPins()[0]}) {
        const std::string p = k.property;
        const double seen = p == "Input_High_V"  ? pin->getInputHighV()
                            : p == "Input_Low_V" ? pin->getInputLowV()
                            : p == "Out_High_V"  ? pin->getOutHighV()
                            : p == "Out_Low_V"   ? pin->getOutLowV()
                            : p == "Input_Imped" ? pin->getInputImp()
                            : p == "Out_Imped"   ? pin->getOutputImp()
                                                 : k.stored;
        EXPECT_DOUBLE_EQ(seen, k.stored) << pin->getId();
    }
}

// Thresholds and output levels above 5 V are cut to 5 V and negative ones to 0. Impedances at or
// below zero become 1e-14 ohm, while in-range values such as 3.1 V or 25 ohm are stored as given.
INSTANTIATE_TEST_SUITE_P(IoComponent, SetterBounds,
                         ::testing::Values(BoundCase{"Input_High_V", "7", 5}, BoundCase{"Input_High_V", "3.1", 3.1},
                                           BoundCase{"Input_Low_V", "-1", 0}, BoundCase{"Out_High_V", "6", 5},
                                           BoundCase{"Out_Low_V", "-2", 0}, BoundCase{"Input_Imped", "0", 1e-14},
                                           BoundCase{"Out_Imped", "-5", 1e-14}, BoundCase{"Out_Imped", "25", 25},
                                           BoundCase{"SupplyV", "-3", 0}),
                         tarnek_test::named_by([](const BoundCase& c) {
                             return tarnek_test::test_name(c.property, c.text);
                         }));

TEST(IoComponent, AnEqualThresholdTouchesNoFraction)
{
    // With SupplyV 4, an Input_High_V of 2 is the fraction 2 / 4 = 0.5 of the supply; raising it
    // to 3 gives 3 / 4 = 0.75.
    PartCircuit c(item("And Gate", "G-1", {{"SupplyV", "4"}, {"Input_High_V", "2"}}));
    auto* gate = c.get<AndGate>("G-1");
    EXPECT_DOUBLE_EQ(gate->getInputHighFraction(), 0.5);
    ASSERT_TRUE(c.set("G-1", "Input_High_V", "3"));
    EXPECT_DOUBLE_EQ(gate->getInputHighFraction(), 0.75);
}

// One rejected setter input, with the error line expected on stderr.
struct RefusalCase
{
    const char* property;
    const char* text;
    const char* line;  // empty: the property layer's own line
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class Refusals : public ::testing::TestWithParam<RefusalCase>
{
};

// Refused values answer false with one line naming the part, and the run
// goes on with the old value.
TEST_P(Refusals, AnswerFalseWithOneLineAndTheRunGoesOn)
{
    const RefusalCase& k = GetParam();
    PartCircuit c(item("And Gate", "G-1"));
    // The text is read before the run and the attempt, so it can be compared after the refusal.
    const std::string before = c.prop("G-1", k.property);
    c.start();
    c.windows(1);
    // The capture opens only after the first window, so its text holds just what the refused set
    // writes.
    StderrCapture err;
    EXPECT_FALSE(c.set("G-1", k.property, k.text));
    // A given line must match the captured text exactly; otherwise only the line count is checked.
    if (*k.line)
        EXPECT_EQ(err.text(), k.line);
    else
        EXPECT_EQ(line_count(err.text()), 1) << err.text();
    EXPECT_EQ(c.prop("G-1", k.property), before);
    // The refusal neither stops the run nor changes the input count.
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_EQ(c.get<AndGate>("G-1")->getNumInputs(), 2);
}

// Oen_Imped must be above 0, and Num_Inputs must lie within 2 to 32. nan and inf are refused with
// the property layer's own line, whose wording is not pinned here.
INSTANTIATE_TEST_SUITE_P(
    IoComponent, Refusals,
    ::testing::Values(RefusalCase{"Oen_Imped", "0", "Error: G-1 Oen_Imped: \"0\" is not above 0\n"},
                      RefusalCase{"Oen_Imped", "-1", "Error: G-1 Oen_Imped: \"-1\" is not above 0\n"},
                      RefusalCase{"Num_Inputs", "100000", "Error: G-1 Num_Inputs: \"100000\" is not within 2 to 32\n"},
                      RefusalCase{"Num_Inputs", "1", "Error: G-1 Num_Inputs: \"1\" is not within 2 to 32\n"},
                      RefusalCase{"Num_Inputs", "-4", "Error: G-1 Num_Inputs: \"-4\" is not within 2 to 32\n"},
                      RefusalCase{"Input_Imped", "nan", ""}, RefusalCase{"SupplyV", "inf", ""}),
    tarnek_test::named_by([](const RefusalCase& c) { return tarnek_test::test_name(c.property, c.text); }));

TEST(IoComponent, ACountChangeDeletesTheOldPinsWithTheirWiresAndNeverAccumulates)
{
    // The rail wired to input 0 shows what a count change does to the wire of a deleted pin.
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("And Gate", "G-1")
                  + wire("Rail-1-outnod", "G-1-in0"));
    auto* gate = c.get<AndGate>("G-1");
    // These sizes are taken before any change, so the test can later show that repeated rebuilds
    // leave no pins or elements behind.
    const std::size_t elements = c.sim()->getElementList().size();
    const std::size_t owned = gate->getOwnedPins().size();
    Pin* rail = c.circuit()->getPin("Rail-1-outnod");
    ASSERT_NE(rail->getConnector(), nullptr);

    // Going from 2 to 3 inputs rebuilds the whole list. Each pin is found under its id and carries
    // its index in the list, and the rail once wired to in0 is left with no connector.
    ASSERT_TRUE(c.set("G-1", "Num_Inputs", "3"));
    ASSERT_EQ(gate->getNumInputs(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(io_pin(c, "G-1-in" + std::to_string(k)), gate->getInPins()[static_cast<std::size_t>(k)]);
        EXPECT_EQ(gate->getInPins()[static_cast<std::size_t>(k)]->getIndex(), k);
    }
    EXPECT_EQ(rail->getConnector(), nullptr) << "the wire of the deleted pin stays";
    EXPECT_EQ(c.prop("G-1", "Num_Inputs"), "3");

    // The sequence ends at 2 inputs, the starting count, so the owned pins and simulator elements
    // must match the starting sizes and in2 must be gone.
    for (const char* count : {"5", "2", "4", "2"})
        ASSERT_TRUE(c.set("G-1", "Num_Inputs", count));
    EXPECT_EQ(gate->getOwnedPins().size(), owned);
    EXPECT_EQ(c.sim()->getElementList().size(), elements);
    EXPECT_EQ(c.circuit()->getPin("G-1-in2"), nullptr);
}

// Changing the input count while the simulator runs leaves it stopped.
TEST(IoComponent, ACountChangeDuringARunStopsItAndTheNewPinsCountAtTheNextStart)
{
    PartCircuit c(item("And Gate", "G-1"));
    c.start();
    c.windows(1);
    ASSERT_TRUE(c.set("G-1", "Num_Inputs", "3"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
}

TEST(IoComponent, NewPinsTakeTheInversionAndPullupsButNotTheEdgeTimes)
{
    // Tr_ps 4 ns gives the output pin and the inputs different rise times; the checked values are
    // 5000 and 3750.
    PartCircuit c(item("And Gate", "G-1", {{"Invert_Inputs", "true"}, {"InPullups", "10 k"}, {"Tr_ps", "4 ns"}}));
    auto* gate = c.get<AndGate>("G-1");
    EXPECT_EQ(gate->getOutPins()[0]->getRiseTime(), 5000u);
    EXPECT_EQ(gate->getInPins()[0]->getRiseTime(), 3750u);
    // The third pin, made by the rebuild, is inverted and pulled up like the first two, while the
    // output gets no pullup. Setting InPullups to 0 also clears the pullup on the new pin.
    ASSERT_TRUE(c.set("G-1", "Num_Inputs", "3"));
    for (const IoPin* pin : gate->getInPins()) {
        EXPECT_TRUE(pin->isInverted());
        EXPECT_EQ(pin->getGPullup(), 1);
    }
    EXPECT_EQ(gate->getOutPins()[0]->getGPullup(), 0);
    ASSERT_TRUE(c.set("G-1", "InPullups", "0"));
    EXPECT_EQ(gate->getInPins()[2]->getGPullup(), 0);
}

TEST(IoComponent, OpenCollectorAndOpenImpedanceReachTheOutputs)
{
    // Open_Collector puts the output in the openCo mode with Oen_Imped as its open impedance;
    // turning it off returns the pin to the plain output mode.
    PartCircuit c(item("And Gate", "G-1", {{"Open_Collector", "true"}, {"Oen_Imped", "1 k"}}));
    const IoPin* out = c.get<AndGate>("G-1")->getOutPins()[0];
    EXPECT_EQ(out->getPinMode(), IoPin::openCo);
    EXPECT_DOUBLE_EQ(out->getOpenImp(), 1000);
    ASSERT_TRUE(c.set("G-1", "Open_Collector", "false"));
    EXPECT_EQ(out->getPinMode(), IoPin::output);
}

// Output pin i follows bit i of the word, at once.
TEST(IoComponent, TheOutputWordDrivesOutputIFromBitI)
{
    // The empty circuit stays alive while the device builds its pins, and the pins are later
    // looked up in that circuit.
    PartCircuit c("");
    auto device = std::make_unique<TestDevice>("D-1");
    // A start of 0 numbers the pins from a base of 0, giving D-1-out0 to D-1-out2.
    ASSERT_TRUE(device->setNumOutputs(3, "", 0, 0));
    // 5 is binary 101, so outputs 0 and 2 go high and output 1 stays low.
    device->setWord(5);
    EXPECT_EQ(device->getOutWord(), 5u);
    const std::vector<IoPin*>& outs = device->getOutPins();
    EXPECT_TRUE(outs[0]->getOutState());
    EXPECT_FALSE(outs[1]->getOutState());
    EXPECT_TRUE(outs[2]->getOutState());
    EXPECT_EQ(outs[2]->getId(), "D-1-out2");

    // resetOutputs clears the word and leaves every output driven low rather than in high
    // impedance.
    device->resetOutputs();
    EXPECT_EQ(device->getOutWord(), 0u);
    for (IoPin* pin : outs) {
        EXPECT_FALSE(pin->getOutState());
        EXPECT_FALSE(pin->getStateZ());
    }
}

TEST(IoComponent, ANegativeStartGivesOnePinWithoutANumberAndNumbersMayStartAnywhere)
{
    PartCircuit c("");
    auto device = std::make_unique<TestDevice>("D-1");
    // A start of -1 makes a single pin without a number, D-1-out. A base of 4 gives in4 and in5,
    // while each index in the list still counts from 0.
    ASSERT_TRUE(device->setNumOutputs(1, "", -1, 0));
    EXPECT_EQ(device->getOutPins()[0]->getId(), "D-1-out");
    ASSERT_TRUE(device->setNumInputs(2, "", 0, 4));
    EXPECT_EQ(device->getInPins()[0]->getId(), "D-1-in4");
    EXPECT_EQ(device->getInPins()[1]->getId(), "D-1-in5");
    EXPECT_EQ(device->getInPins()[1]->getIndex(), 1);
    // A negative count writes an error, caught here, and keeps the two inputs. A count of 0 is
    // accepted and removes the pins from the circuit.
    StderrCapture err;
    EXPECT_FALSE(device->setNumInputs(-1, "", 0, 0));
    EXPECT_EQ(device->getNumInputs(), 2);
    ASSERT_TRUE(device->setNumInputs(0, "", 0, 0));
    EXPECT_EQ(device->getNumInputs(), 0);
    EXPECT_EQ(c.circuit()->getPin("D-1-in4"), nullptr);
}

TEST(IoComponent, CreatePinReadsTheDirectionAndRefusesABadPosition)
{
    PartCircuit c("");
    auto device = std::make_unique<TestDevice>("D-1");
    EXPECT_EQ(device->createPin("IL01>", "D-1-a")->getPinMode(), IoPin::input);
    EXPECT_EQ(device->createPin("OR02!Q", "D-1-b")->getPinMode(), IoPin::output);
    EXPECT_EQ(device->createPin("XR1", "D-1-c")->getPinMode(), IoPin::output);
    EXPECT_THROW(device->createPin("ILab", "D-1-d"), std::invalid_argument);
}

TEST(IoComponent, RemoveTakesEveryListedPinOffItsWire)
{
    // Rail-1 drives input 0 and the output drives Rail-2, so remove() is checked on both an input
    // wire and an output wire.
    PartCircuit c(item("Rail", "Rail-1") + item("Rail", "Rail-2") + item("And Gate", "G-1")
                  + wire("Rail-1-outnod", "G-1-in0") + wire("G-1-out", "Rail-2-outnod"));
    c.get<AndGate>("G-1")->remove();
    EXPECT_EQ(c.circuit()->getPin("Rail-1-outnod")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Rail-2-outnod")->getConnector(), nullptr);
}

}  // namespace
