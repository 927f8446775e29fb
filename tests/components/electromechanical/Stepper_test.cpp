// The stepper motor in a test circuit: rails on its phase pins select the
// half steps (the common pin open, so every pin stands at its rail's
// voltage exactly), the rotor state, the position and the values a linked
// component gets; "Steps", "Resistance" and "Bipolar".

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ContactTestSupport.h"
#include "components/common/LinkRecorder.h"
#include "components/common/PartCircuit.h"
#include "components/electromechanical/Stepper.h"
#include "framework/Connector.h"

namespace {

using namespace part_test;
using link_test::LinkRecorder;

// Stepper-1 with a rail on each phase pin (Rail-A1 ... Rail-B2, at 0 V) and
// the recorder Recorder-1 linked.
class StepperRig
{
public:
    StepperRig()
        : c(item("Stepper", "Stepper-1") + rail("A1") + rail("A2") + rail("B1") + rail("B2")),
          recorder(std::make_unique<LinkRecorder>("Recorder-1"))
    {
        stepper = c.get<Stepper>("Stepper-1");
        StdoutCapture out;
        EXPECT_TRUE(stepper->setPropStr("Link", "Recorder-1"));
        link_test::link_to(*stepper, *recorder);
    }

    static std::string rail(const std::string& pin)
    {
        return item("Rail", "Rail-" + pin, {{"Voltage", "0"}}) + wire("Rail-" + pin + "-outnod", "Stepper-1-Pin" + pin);
    }

    // Sets the phase voltages (A1 - A2 and B1 - B2) and runs two windows:
    // the rotor moves in the first, the linked value follows in the second.
    void drive(double a, double b)
    {
        ASSERT_TRUE(c.set("Rail-A1", "Voltage", std::to_string(a > 0 ? a : 0)));
        ASSERT_TRUE(c.set("Rail-A2", "Voltage", std::to_string(a < 0 ? -a : 0)));
        ASSERT_TRUE(c.set("Rail-B1", "Voltage", std::to_string(b > 0 ? b : 0)));
        ASSERT_TRUE(c.set("Rail-B2", "Voltage", std::to_string(b < 0 ? -b : 0)));
        c.windows(2);
    }

    // The half step by its number, and the position.
    std::pair<int, int> rotor() const { return {static_cast<int>(stepper->getState()), stepper->getPosition()}; }

    PartCircuit c;
    std::unique_ptr<LinkRecorder> recorder;  // goes before the circuit
    Stepper* stepper = nullptr;
};

TEST(Stepper, PinsAndProperties)
{
    StepperRig rig;
    EXPECT_EQ(contact_test::pin_ids(*rig.stepper),
              (std::vector<std::string>{"Stepper-1-PinA1", "Stepper-1-PinA2", "Stepper-1-PinCo", "Stepper-1-PinB1",
                                        "Stepper-1-PinB2"}));
    EXPECT_EQ(rig.stepper->eElement::getId(), "Stepper-1-eElement");
    EXPECT_EQ(rig.c.prop("Stepper-1", "Bipolar"), "false");
    EXPECT_DOUBLE_EQ(rig.c.value("Stepper-1", "Steps"), 32);
    EXPECT_DOUBLE_EQ(rig.c.value("Stepper-1", "Resistance"), 100);
    EXPECT_EQ(rig.c.prop("Stepper-1", "Link"), "Recorder-1,");
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 0));

    // The element part comes before the four coils in the run's element list.
    const std::vector<eElement*>& elements = rig.c.sim()->getElementList();
    std::vector<std::string> order;
    for (eElement* element : elements) {
        if (element->getId().rfind("Stepper-1", 0) == 0)
            order.push_back(element->getId());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Stepper-1-eElement", "Stepper-1-eEresistorA1", "Stepper-1-eEresistorA2",
                                               "Stepper-1-eEresistorB1", "Stepper-1-eEresistorB2"}));
}

// "Steps" becomes a multiple of 4 near the value (up when it grows), at
// least 4; above 2880 it is refused. A new value puts the rotor back.
TEST(Stepper, StepsPerRotation)
{
    struct Case
    {
        int before;
        const char* steps;
        bool taken;
        int after;
    };
    const Case cases[] = {
        {32, "30", true, 28},     {24, "30", true, 32},    {32, "2", true, 4},
        {32, "0", true, 4},       {32, "-5", true, 4},     {32, "36", true, 36},
        {32, "2880", true, 2880}, {32, "2881", false, 32}, {32, "1e9", false, 32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        StepperRig rig;
        ASSERT_TRUE(rig.c.set("Stepper-1", "Steps", std::to_string(k.before)));
        StderrCapture err;
        EXPECT_EQ(rig.c.set("Stepper-1", "Steps", k.steps), k.taken);
        EXPECT_DOUBLE_EQ(rig.c.value("Stepper-1", "Steps"), k.after);
        EXPECT_EQ(err.text().empty(), k.taken) << err.text();
    }

    // A new number of steps puts the rotor back at half step 4, position 0.
    StepperRig rig;
    rig.c.start();
    rig.drive(5, 5);
    ASSERT_EQ(rig.rotor(), std::make_pair(5, 90));
    ASSERT_TRUE(rig.c.set("Stepper-1", "Steps", "4"));
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 0));
    rig.drive(0, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(6, 1440));  // 2 half steps of 720
}

// A+, A+B+, B+: states 4, 5, 6, positions 0, 90, 180, linked 1000, 984.375,
// 968.75. Reversing A with B off goes back 4 half steps; both phases off
// leave an odd state one half step back; 1 V between the halves is off.
TEST(Stepper, HalfStepsFollowTheCoils)
{
    StepperRig rig;
    rig.c.start();
    rig.drive(5, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 0));
    EXPECT_DOUBLE_EQ(rig.recorder->last(), 1000);
    rig.drive(5, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(5, 90));
    EXPECT_DOUBLE_EQ(rig.recorder->last(), 984.375);
    rig.drive(0, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(6, 180));
    EXPECT_DOUBLE_EQ(rig.recorder->last(), 968.75);

    // 1 V is off (B+ alone stays), a little more is on.
    rig.drive(1, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(6, 180));
    rig.drive(1.001, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(5, 90));
    rig.drive(-1, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(6, 180));

    // Both off on the odd state 5: back to 4.
    rig.drive(5, 5);
    ASSERT_EQ(rig.rotor(), std::make_pair(5, 90));
    rig.drive(0, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 0));

    // A+ to A-: exactly 4 half steps, backwards; A- to A+ forwards again.
    rig.drive(5, 0);
    rig.drive(-5, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(0, 5760 - 360));
    rig.drive(5, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 5760));
    // A- B+ is the half step before A- B0: from A+ the shorter way is 3
    // forward.
    rig.drive(-5, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(7, 270));
    rig.drive(-5, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(0, 360));
}

// A position of exactly 5760 stays and passes 0; the next forward half step
// wraps to one half step. The rotor keeps its place from run to run.
TEST(Stepper, PositionWrapsAndIsKeptBetweenRuns)
{
    StepperRig rig;
    rig.c.start();
    rig.drive(5, 0);
    rig.drive(5, -5);
    EXPECT_EQ(rig.rotor(), std::make_pair(3, 5670));
    rig.drive(5, 0);
    EXPECT_EQ(rig.rotor(), std::make_pair(4, 5760));
    EXPECT_DOUBLE_EQ(rig.recorder->last(), 0);
    rig.drive(5, 5);
    EXPECT_EQ(rig.rotor(), std::make_pair(5, 90));

    rig.c.stop();
    EXPECT_EQ(rig.rotor(), std::make_pair(5, 90));
    rig.c.start();
    rig.c.windows(2);
    EXPECT_EQ(rig.rotor(), std::make_pair(5, 90));
    EXPECT_DOUBLE_EQ(rig.recorder->last(), 984.375);
}

// A half coil from A1 to the common pin on ground, 100 Ohm from a 5 V rail
// on A1: 2.5 V. "Resistance" 300 reaches the coils at the next window (3.75
// V); 0 is stored as 1e-12; a value that is not finite is refused.
// "Bipolar" takes the common pin's wire away whatever it says.
TEST(Stepper, ResistanceAndBipolar)
{
    PartCircuit c(item("Stepper", "Stepper-1") + item("Rail", "Rail-1", {{"Voltage", "5"}})
                  + item("Resistor", "R-1", {{"Resistance", "100"}}) + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "Stepper-1-PinA1")
                  + wire("Stepper-1-PinCo", "Ground-1-Gnd"));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("Stepper-1-PinA1"), 2.5, 1e-6);
    ASSERT_TRUE(c.set("Stepper-1", "Resistance", "300"));
    EXPECT_NEAR(c.volt("Stepper-1-PinA1"), 2.5, 1e-6);
    c.windows(2);
    EXPECT_NEAR(c.volt("Stepper-1-PinA1"), 3.75, 1e-6);
    ASSERT_TRUE(c.set("Stepper-1", "Resistance", "0"));
    EXPECT_DOUBLE_EQ(c.value("Stepper-1", "Resistance"), 1e-12);
    {
        StderrCapture err;
        EXPECT_FALSE(c.set("Stepper-1", "Resistance", "nan"));
        EXPECT_FALSE(c.get<Stepper>("Stepper-1")->setResistance(std::numeric_limits<double>::infinity()));
        EXPECT_EQ(err.text(),
                  "Error: Stepper-1 Resistance: \"nan\" is not a finite number\n"
                  "Error: Stepper-1 Resistance: \"inf\" is not a finite number\n");
    }
    EXPECT_DOUBLE_EQ(c.value("Stepper-1", "Resistance"), 1e-12);

    Pin* common = c.circuit()->getPin("Stepper-1-PinCo");
    ASSERT_NE(common->getConnector(), nullptr);
    EXPECT_TRUE(c.set("Stepper-1", "Bipolar", "false"));
    EXPECT_EQ(common->getConnector(), nullptr);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_TRUE(c.set("Stepper-1", "Bipolar", "true"));
    EXPECT_EQ(c.prop("Stepper-1", "Bipolar"), "true");
    c.stop();
    c.start();
    c.windows(2);
    // No common node now: the coil carries no current.
    EXPECT_NEAR(c.volt("Stepper-1-PinA1"), 5, 1e-6);
}

}  // namespace
