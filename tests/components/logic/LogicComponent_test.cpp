// The clocked logic base: pins from descriptor lists, the trigger text, the
// output-enable pin with "Tristate", the pin list and the input settings
// that also reach the clock pin.

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/logic/LogicComponent.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

// A device with an output-enable pin and a clock pin, whose evaluations are
// counted.
class TestDevice : public LogicComponent
{
public:
    explicit TestDevice(const std::string& id) : LogicComponent("TestDevice", id) {}

    // Call this after init(). getPins then lists these two pins after the inputs and outputs. The
    // enable descriptor yields an inverted pin.
    void withEnableAndClock()
    {
        setOePin(createPin("IU01OE ", getId() + "-oe"));
        setClockPin(createPin("IL02>", getId() + "-clk"));
    }
    // Each call is counted, and the stamp test expects exactly one evaluation from start().
    void voltChanged() override { ++evaluations; }
    int evaluations = 0;
};

// An empty circuit is built first, and each test in this file builds one before its device.
TEST(LogicComponent, ANewDeviceHasNoClockNoEnableAndClockEdgeTrigger)
{
    PartCircuit c("");
    TestDevice d("D-1");
    EXPECT_EQ(d.getClockPin(), nullptr);
    EXPECT_EQ(d.getOePin(), nullptr);
    EXPECT_EQ(d.getTriggerMode(), eClockedDevice::triggerClock);
    EXPECT_EQ(d.getTrigger(), "");
    EXPECT_TRUE(d.isOutEnabled());
    EXPECT_FALSE(d.getTristate());
    EXPECT_EQ(d.eElement::getId(), "D-1");
    // Without an output-enable pin "Tristate" is ignored.
    d.setTristate(true);
    EXPECT_FALSE(d.getTristate());
}

TEST(LogicComponent, InitFilesInputsAndOutputsAndLogsEveryBadDescriptor)
{
    PartCircuit c("");
    TestDevice d("D-1");
    StdoutCapture out;
    // The empty descriptor and the lowercase "oR01x" are each logged with their text after "pin
    // name error". The two valid ones give one input and one output, numbered from 0.
    d.init({"IL01D", "", "oR01x", "OR01Q"});
    EXPECT_EQ(out.text(), " LogicComponent::init: pin name error \n LogicComponent::init: pin name error oR01x\n");
    ASSERT_EQ(d.getNumInputs(), 1);
    ASSERT_EQ(d.getNumOutputs(), 1);
    EXPECT_EQ(d.getInPins()[0]->getId(), "D-1-in0");
    EXPECT_EQ(d.getOutPins()[0]->getId(), "D-1-out0");

    // A second init appends to the pins already there: one input plus three gives four, and the
    // new ones are numbered on as in1 to in3.
    d.init({"IL01A", "IL02B", "IL03C"});
    ASSERT_EQ(d.getNumInputs(), 4);
    EXPECT_EQ(d.getInPins()[3]->getId(), "D-1-in3");
}

struct TriggerCase
{
    const char* text;
    int mode;
};

void PrintTo(const TriggerCase& c, std::ostream* os)
{
    *os << "Trigger \"" << c.text << "\"";
}

class TriggerTexts : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(TriggerTexts, GiveTheirMode)
{
    PartCircuit c("");
    TestDevice d("D-1");
    d.setTrigger(GetParam().text);
    EXPECT_EQ(d.getTriggerMode(), GetParam().mode);
    EXPECT_EQ(d.getTrigger(), GetParam().text);
}

// Only "None" gives 0 and "Enable" gives 2. Any other text, even lowercase "enable" or an empty
// one, gives 1. getTrigger still returns the text as given.
INSTANTIATE_TEST_SUITE_P(LogicComponent, TriggerTexts,
                         ::testing::Values(TriggerCase{"None", 0}, TriggerCase{"Enable", 2}, TriggerCase{"Clock", 1},
                                           TriggerCase{"enable", 1}, TriggerCase{"", 1}),
                         tarnek_test::named_by(&TriggerCase::text));

TEST(LogicComponent, PinsListInputsOutputsOthersThenEnableThenClock)
{
    PartCircuit c("");
    TestDevice d("D-1");
    d.init({"IL01A", "OR01Q"});
    d.withEnableAndClock();
    std::vector<Pin*> pins = d.getPins();
    std::vector<std::string> ids;
    for (Pin* pin : pins)
        ids.push_back(pin->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"D-1-in0", "D-1-out0", "D-1-oe", "D-1-clk"}));
    EXPECT_TRUE(d.getOePin()->isInverted());
}

TEST(LogicComponent, InputSettingsReachTheClockPinButNotTheEnablePin)
{
    PartCircuit c("");
    TestDevice d("D-1");
    d.init({"IL01A", "OR01Q"});
    d.withEnableAndClock();
    d.setInputHighV(3);
    d.setInputLowV(1);
    // An impedance of 0 reads back as 1e-14 on the clock pin. The output pin takes the high
    // threshold too, while the enable pin keeps 2.5 V and 1e9.
    d.setInputImped(0);
    EXPECT_DOUBLE_EQ(d.getClockPin()->getInputHighV(), 3);
    EXPECT_DOUBLE_EQ(d.getClockPin()->getInputLowV(), 1);
    EXPECT_DOUBLE_EQ(d.getClockPin()->getInputImp(), 1e-14);
    EXPECT_DOUBLE_EQ(d.getOutPins()[0]->getInputHighV(), 3);
    EXPECT_DOUBLE_EQ(d.getOePin()->getInputHighV(), 2.5);
    EXPECT_DOUBLE_EQ(d.getOePin()->getInputImp(), 1e9);
}

// A rail on the output-enable pin: with "Tristate" on, 5 V puts the outputs
// in high impedance; "Tristate" off takes the pin off its wire and drives.
TEST(LogicComponent, TristateFollowsTheEnablePinAndOffRemovesItsWire)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}));
    TestDevice d("D-1");
    d.init({"OR01Q"});
    d.withEnableAndClock();
    // The wire is loaded after the device, so that its enable pin "D-1-oe" already exists when the
    // wire names it.
    c.circuit()->loadCircuit(wire("Rail-1-outnod", "D-1-oe"));
    c.start();
    c.windows(1);
    const IoPin* out = d.getOutPins()[0];
    // Switching "Tristate" on while running leaves the simulator running.
    d.setTristate(true);
    EXPECT_TRUE(d.getTristate());
    EXPECT_TRUE(out->getStateZ());
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);

    // Switching it off takes the wire off both ends: the enable pin and the rail's pin lose their
    // connectors.
    d.setTristate(false);
    EXPECT_FALSE(d.getTristate());
    EXPECT_EQ(d.getOePin()->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Rail-1-outnod")->getConnector(), nullptr);
    c.stop();
}

TEST(LogicComponent, TheStampDrivesOutputsLowEnablesThemAndEvaluatesOnce)
{
    PartCircuit c("");
    TestDevice d("D-1");
    d.init({"OR01Q", "OR02R"});
    // The outputs start in high impedance and high, so the checks after start() show what the
    // stamp changed.
    for (IoPin* pin : d.getOutPins()) {
        pin->setStateZ(true);
        pin->setOutState(true);
    }
    c.start();
    EXPECT_EQ(d.evaluations, 1);
    EXPECT_TRUE(d.isOutEnabled());
    for (IoPin* pin : d.getOutPins()) {
        EXPECT_FALSE(pin->getStateZ());
        EXPECT_FALSE(pin->getOutState());
    }
    c.stop();
}

}  // namespace
