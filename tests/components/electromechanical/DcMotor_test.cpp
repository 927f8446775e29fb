// The DC motor in a test circuit: a rail across its terminals for whole
// step windows of 1 ms, the shaft position after a known stretch of
// simulated time and the values its linked component gets; the refusals of
// its settings.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedLine.h"
#include "components/common/LinkRecorder.h"
#include "components/common/PartCircuit.h"
#include "components/electromechanical/DcMotor.h"

namespace {

using namespace part_test;
using link_test::LinkRecorder;

// DcMotor-1 with Rail-1 on its right terminal and its left one on ground
// (or open), the recorder Recorder-1 linked; 1 ms step windows.
class MotorRig
{
public:
    explicit MotorRig(const std::string& volts, bool bothTerminals = true)
        : c(item("DcMotor", "DcMotor-1") + item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Ground", "Ground-1")
                + wire("Rail-1-outnod", "DcMotor-1-rPin")
                + (bothTerminals ? wire("DcMotor-1-lPin", "Ground-1-Gnd") : std::string()),
            "reaStep=\"1000000000\""),
          recorder(std::make_unique<LinkRecorder>("Recorder-1"))
    {
        motor = c.get<DcMotor>("DcMotor-1");
        StdoutCapture out;
        EXPECT_TRUE(motor->setPropStr("Link", "Recorder-1"));
        link_test::link_to(*motor, *recorder);
    }

    // Runs `seconds` of simulated time and the window whose update takes
    // the last of it in.
    void turn(double seconds) { c.windows(static_cast<int>(seconds * 1000 + 0.5) + 1); }

    PartCircuit c;
    std::unique_ptr<LinkRecorder> recorder;  // goes before the circuit
    DcMotor* motor = nullptr;
};

TEST(DcMotor, PinsPropertiesAndLinks)
{
    MotorRig rig("0");
    const std::vector<Pin*> pins = rig.motor->getPins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0]->getId(), "DcMotor-1-lPin");
    EXPECT_EQ(pins[1]->getId(), "DcMotor-1-rPin");
    EXPECT_EQ(rig.motor->getEpin(0), pins[0]);
    EXPECT_EQ(rig.motor->getEpin(1), pins[1]);
    EXPECT_DOUBLE_EQ(rig.c.value("DcMotor-1", "RPM_Nominal"), 60);
    EXPECT_DOUBLE_EQ(rig.c.value("DcMotor-1", "Volt_Nominal"), 5);
    EXPECT_DOUBLE_EQ(rig.c.value("DcMotor-1", "Resistance"), 100);
    EXPECT_EQ(rig.c.prop("DcMotor-1", "Link"), "Recorder-1,");
    EXPECT_EQ(rig.motor->getProperty("Links"), nullptr);

    // "Links" is read too.
    PartCircuit other(item("DcMotor", "DcMotor-2", {{"Links", "Recorder-2"}}));
    LinkRecorder recorder("Recorder-2");
    StdoutCapture out;
    link_test::link_to(*other.get<DcMotor>("DcMotor-2"), recorder);
    EXPECT_EQ(other.prop("DcMotor-2", "Link"), "Recorder-2,");
}

// At 60 rpm and 5 V nominal the shaft makes a turn a second: 1440 after a
// quarter second, linked 750; backwards for -5 V; still without a voltage
// or with one terminal open.
TEST(DcMotor, PositionFollowsTheVoltageOverSimulatedTime)
{
    struct Case
    {
        const char* volts;
        bool bothTerminals;
        double seconds;
        double position;
        double linked;
    };
    const Case cases[] = {
        {"5", true, 0.25, 1440, 750},  {"-5", true, 0.25, -1440, 250}, {"2.5", true, 0.25, 720, 875},
        {"0", true, 0.25, 0, 0},       {"5", false, 0.25, 0, 0},       {"5", true, 0.75, -1440, 250},
        {"-5", true, 0.75, 1440, 750}, {"5", true, 1.1, 576, 900},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.volts) + " V, " + std::to_string(k.seconds) + " s"
                     + (k.bothTerminals ? "" : ", one terminal"));
        MotorRig rig(k.volts, k.bothTerminals);
        rig.c.start();
        rig.turn(k.seconds);
        // The window sums' rounding, a thousand of them.
        EXPECT_NEAR(rig.motor->getPosition(), k.position, 1e-5);
        EXPECT_NEAR(rig.recorder->last(), k.linked, 1e-5);
        EXPECT_LE(std::abs(rig.motor->getPosition()), 2880);
        for (double value : rig.recorder->values) {
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 1000);
        }
        EXPECT_EQ(rig.recorder->indexes.back(), 0);
    }
}

// Each voltage counts for the simulated time it was held: a line that
// drives the motor from 1/8 to 3/8 of each of ten 1 ms windows turns it as
// the same voltage held for 2.5 ms does (a turn a second at 5 V: 5760 x
// V / 5 x 2.5e-3).
TEST(DcMotor, PositionWeighsEachVoltageByTheTimeItWasHeld)
{
    using namespace line_test;
    PartCircuit c(item("DcMotor", "DcMotor-1") + item("Ground", "Ground-1") + wire("DcMotor-1-lPin", "Ground-1-Gnd"),
                  "reaStep=\"1000000000\"");
    std::unique_ptr<ScriptedLine> line = line_on_pin(c, "DcMotor-1-rPin", "Line-1", IoPin::output);
    DcMotor* motor = c.get<DcMotor>("DcMotor-1");
    line->at(1 * kMs, true);
    line->at(3 * kMs, false);
    for (std::uint64_t k = 4; k < 14; ++k) {
        line->at(k * kMs + kMs / 8, true);
        line->at(k * kMs + 3 * kMs / 8, false);
    }
    c.start();
    run_until(c, 2 * kMs);
    const double volts = c.volt("DcMotor-1-rPin");
    ASSERT_GT(volts, 1);
    // Each update takes in the window before it: up to 3 ms, then 14 ms.
    run_until(c, 4 * kMs);
    const double before = motor->getPosition();
    EXPECT_NEAR(before, 5760 * volts / 5 * 2e-3, 1e-6);
    run_until(c, 15 * kMs);
    EXPECT_NEAR(motor->getPosition() - before, 5760 * volts / 5 * 2.5e-3, 1e-6);
}

// A new run starts the shaft at 0 again.
TEST(DcMotor, ARunStartsAtZero)
{
    MotorRig rig("5");
    rig.c.start();
    rig.turn(0.25);
    ASSERT_NEAR(rig.motor->getPosition(), 1440, 1e-6);
    rig.c.stop();
    rig.c.start();
    EXPECT_EQ(rig.motor->getPosition(), 0);
    rig.turn(0.125);
    EXPECT_NEAR(rig.motor->getPosition(), 720, 1e-6);
}

// "RPM_Nominal" 0 or less reads back 1; "Volt_Nominal" scales the speed,
// a negative one turns the other way, 0 and values that are not finite
// are refused and keep the old one.
TEST(DcMotor, SpeedSettings)
{
    MotorRig rig("5");
    for (const char* rpm : {"0", "-5"}) {
        ASSERT_TRUE(rig.c.set("DcMotor-1", "RPM_Nominal", rpm));
        EXPECT_DOUBLE_EQ(rig.c.value("DcMotor-1", "RPM_Nominal"), 1) << rpm;
    }
    ASSERT_TRUE(rig.c.set("DcMotor-1", "RPM_Nominal", "120"));
    StderrCapture err;
    for (const char* volts : {"0", "nan", "inf", "-inf"}) {
        EXPECT_FALSE(rig.c.set("DcMotor-1", "Volt_Nominal", volts)) << volts;
        EXPECT_DOUBLE_EQ(rig.motor->getVoltNominal(), 5) << volts;
    }
    EXPECT_EQ(err.text(),
              "Error: DcMotor-1 Volt_Nominal: \"0\" would make the speed not a number\n"
              "Error: DcMotor-1 Volt_Nominal: \"nan\" is not a finite number\n"
              "Error: DcMotor-1 Volt_Nominal: \"inf\" is not a finite number\n"
              "Error: DcMotor-1 Volt_Nominal: \"-inf\" is not a finite number\n");
    ASSERT_TRUE(rig.c.set("DcMotor-1", "Volt_Nominal", "-10"));
    rig.c.start();
    rig.turn(0.25);
    // Two turns a second at 10 V, backwards at half that: -1440.
    EXPECT_NEAR(rig.motor->getPosition(), -1440, 1e-6);
}

// The resistance is the motor's only electrical effect: 100 Ohm, and a new
// value at once.
TEST(DcMotor, ResistanceBetweenTheTerminals)
{
    PartCircuit c(item("DcMotor", "DcMotor-1") + item("Rail", "Rail-1", {{"Voltage", "5"}})
                  + item("Resistor", "R-1", {{"Resistance", "100"}}) + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "DcMotor-1-lPin")
                  + wire("DcMotor-1-rPin", "Ground-1-Gnd"));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("DcMotor-1-lPin"), 2.5, 1e-6);
    ASSERT_TRUE(c.set("DcMotor-1", "Resistance", "300"));
    c.windows(1);
    EXPECT_NEAR(c.volt("DcMotor-1-lPin"), 3.75, 1e-6);
    EXPECT_DOUBLE_EQ(c.value("DcMotor-1", "Resistance"), 300);
}

}  // namespace
