// The servo in a test circuit: rails on its supply and ground inputs and a
// scripted line on its signal pin that sends pulses at given simulated
// times; the target of each pulse, the slew of the shaft over simulated
// time, the unpowered servo and the pulse-width settings.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedLine.h"
#include "components/electromechanical/Servo.h"

namespace {

using namespace part_test;
using namespace line_test;

// Servo-1 with Rail-1 on V+ (5 V), Rail-2 on Gnd (0 V) and Signal-1 driving
// the signal; 100 us step windows.
class ServoRig
{
public:
    ServoRig()
        : c(item("Servo", "Servo-1") + item("Rail", "Rail-1", {{"Voltage", "5"}})
                + item("Rail", "Rail-2", {{"Voltage", "0"}}) + wire("Rail-1-outnod", "Servo-1-in0")
                + wire("Rail-2-outnod", "Servo-1-in1"),
            "reaStep=\"100000000\""),
          signal(line_on_pin(c, "Servo-1-in2", "Signal-1", IoPin::output))
    {
        servo = c.get<Servo>("Servo-1");
    }

    // A pulse of `us` microseconds at `time`.
    void pulse(std::uint64_t time, std::uint64_t us)
    {
        signal->at(time, true);
        signal->at(time + us * kUs, false);
    }

    PartCircuit c;
    std::unique_ptr<ScriptedLine> signal;  // goes before the circuit
    Servo* servo = nullptr;
};

TEST(Servo, PinsAndProperties)
{
    ServoRig rig;
    std::vector<std::string> inputs;
    for (IoPin* pin : rig.servo->getInPins())
        inputs.push_back(pin->getId());
    EXPECT_EQ(inputs, (std::vector<std::string>{"Servo-1-in0", "Servo-1-in1", "Servo-1-in2"}));
    EXPECT_TRUE(rig.servo->getOutPins().empty());
    EXPECT_EQ(rig.servo->getClockPin(), rig.servo->getInPins()[2]);
    EXPECT_EQ(rig.servo->getTriggerMode(), eClockedDevice::triggerClock);
    EXPECT_DOUBLE_EQ(rig.c.value("Servo-1", "Speed"), 0.2);
    EXPECT_DOUBLE_EQ(rig.c.value("Servo-1", "MinPulse"), 1000);
    EXPECT_DOUBLE_EQ(rig.c.value("Servo-1", "MaxPulse"), 2000);
    EXPECT_DOUBLE_EQ(rig.servo->getAngle(), 90);
    for (const char* name : {"Family", "SupplyV", "Input_High_V", "Input_Low_V", "Input_Imped", "InPullups"})
        EXPECT_NE(rig.servo->getProperty(name), nullptr) << name;
    std::vector<std::string> groups;
    for (const propGroup& group : rig.servo->getPropGroups())
        groups.push_back(group.name);
    EXPECT_EQ(groups, (std::vector<std::string>{"CompBase", "Main", "Electric"}));
}

// With the default widths a pulse of 1500 us aims at 90 degrees, 1000 at 0,
// 2000 and more at 180, 500 at 0; the shaft gets there at 300 degrees a
// second.
TEST(Servo, PulseWidthsSetTheTarget)
{
    const std::vector<std::pair<std::uint64_t, double>> cases = {{1500, 90},  {1000, 0}, {2000, 180},
                                                                 {2500, 180}, {500, 0},  {1250, 45}};
    for (const auto& [width, target] : cases) {
        SCOPED_TRACE(width);
        ServoRig rig;
        rig.pulse(1 * kMs + 3, width);
        rig.c.start();
        run_until(rig.c, 4 * kMs);
        EXPECT_DOUBLE_EQ(rig.servo->getTarget(), target);
        run_until(rig.c, 500 * kMs);
        EXPECT_DOUBLE_EQ(rig.servo->getAngle(), target);
    }
}

// From 0 to 180 degrees takes 0.6 s at "Speed" 0.2; "Speed" 0 jumps at the
// next window.
TEST(Servo, TheShaftSlewsAtItsSpeed)
{
    ServoRig rig;
    rig.pulse(1 * kMs, 1000);
    rig.c.start();
    run_until(rig.c, 500 * kMs);
    ASSERT_DOUBLE_EQ(rig.servo->getAngle(), 0);
    const std::uint64_t start = rig.c.sim()->getSimTime();
    rig.pulse(start + 1 * kMs, 2000);
    run_until(rig.c, start + 3 * kMs);
    ASSERT_DOUBLE_EQ(rig.servo->getTarget(), 180);
    // 300 degrees a second from the pulse's end on.
    const std::uint64_t end = start + 3 * kMs;
    run_until(rig.c, end + 300 * kMs);
    EXPECT_NEAR(rig.servo->getAngle(), 90, 0.1);
    run_until(rig.c, end + 599 * kMs);
    EXPECT_LT(rig.servo->getAngle(), 180);
    EXPECT_GT(rig.servo->getAngle(), 179.5);
    run_until(rig.c, end + 601 * kMs);
    EXPECT_DOUBLE_EQ(rig.servo->getAngle(), 180);

    ASSERT_TRUE(rig.c.set("Servo-1", "Speed", "0"));
    const std::uint64_t now = rig.c.sim()->getSimTime();
    rig.pulse(now + 1 * kMs, 1000);
    run_until(rig.c, now + 2100 * kUs);
    ASSERT_DOUBLE_EQ(rig.servo->getTarget(), 0);
    rig.c.windows(1);
    EXPECT_DOUBLE_EQ(rig.servo->getAngle(), 0);
}

// Supply and ground at the same level: the servo aims at 90 and drops a
// pulse being measured; a fall without a rise before it sets nothing.
TEST(Servo, UnpoweredAndIncompletePulses)
{
    ServoRig rig;
    rig.pulse(1 * kMs, 1000);
    rig.c.start();
    run_until(rig.c, 3 * kMs);
    ASSERT_DOUBLE_EQ(rig.servo->getTarget(), 0);

    ASSERT_TRUE(rig.c.set("Rail-1", "Voltage", "0"));
    rig.c.windows(1);
    EXPECT_DOUBLE_EQ(rig.servo->getTarget(), 90);

    // A pulse that begins unpowered and ends powered sets nothing.
    std::uint64_t now = rig.c.sim()->getSimTime();
    rig.signal->at(now + 1 * kMs, true);
    run_until(rig.c, now + 2 * kMs);
    ASSERT_TRUE(rig.c.set("Rail-1", "Voltage", "5"));
    rig.signal->at(rig.c.sim()->getSimTime() + 1 * kMs, false);
    now = rig.c.sim()->getSimTime();
    run_until(rig.c, now + 3 * kMs);
    EXPECT_DOUBLE_EQ(rig.servo->getTarget(), 90);

    // Powered again, a whole pulse counts.
    now = rig.c.sim()->getSimTime();
    rig.pulse(now + 1 * kMs, 2000);
    run_until(rig.c, now + 4 * kMs);
    EXPECT_DOUBLE_EQ(rig.servo->getTarget(), 180);
}

// "MinPulse" and "MaxPulse" keep min below max: a value that would not is
// ignored and still answers true; "Speed" below 0 is refused.
TEST(Servo, PulseWidthAndSpeedSettings)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> sets;
        double min;
        double max;
    };
    const Case cases[] = {
        {{{"MinPulse", "2500"}}, 1000, 2000},
        {{{"MaxPulse", "3000"}, {"MinPulse", "2500"}}, 2500, 3000},
        {{{"MaxPulse", "1000"}}, 1000, 2000},
        {{{"MinPulse", "2000"}}, 1000, 2000},
        {{{"MinPulse", "500"}, {"MaxPulse", "600"}}, 500, 600},
        {{{"MinPulse", "2500"}, {"MaxPulse", "3000"}}, 1000, 3000},
    };
    for (const Case& k : cases) {
        ServoRig rig;
        for (const auto& [name, value] : k.sets)
            EXPECT_TRUE(rig.c.set("Servo-1", name, value)) << name << " " << value;
        EXPECT_DOUBLE_EQ(rig.servo->getMinPulse(), k.min);
        EXPECT_DOUBLE_EQ(rig.servo->getMaxPulse(), k.max);
    }

    ServoRig rig;
    StderrCapture err;
    EXPECT_FALSE(rig.c.set("Servo-1", "Speed", "-1"));
    EXPECT_FALSE(rig.servo->setSpeed(std::nan("")));
    EXPECT_FALSE(rig.servo->setMaxPulse(std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(rig.servo->getSpeed(), 0.2);
    EXPECT_DOUBLE_EQ(rig.servo->getMaxPulse(), 2000);
    EXPECT_NE(err.text().find("Error: Servo-1 Speed: \"-1\" is less than 0\n"), std::string::npos) << err.text();
    EXPECT_TRUE(rig.c.set("Servo-1", "Speed", "0.5"));
    EXPECT_DOUBLE_EQ(rig.servo->getSpeed(), 0.5);
}

}  // namespace
