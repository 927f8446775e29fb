// The ultrasonic sensor in a test circuit: a rail sets the distance, a
// scripted line drives the trigger at given simulated times and another
// records the echo, so trigger lengths and echo edges are exact.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedLine.h"
#include "components/electromechanical/SR04.h"

namespace {

using namespace part_test;
using namespace line_test;
using Edges = std::vector<std::pair<std::uint64_t, bool>>;

// SR04-1 with the distance rail Rail-1, the trigger driven by Trigger-1 and
// the echo recorded by Echo-1; 10 us step windows.
class SonarRig
{
public:
    explicit SonarRig(const std::string& volts = "1")
        : c(item("SR04", "SR04-1") + item("Rail", "Rail-1", {{"Voltage", volts}})
                + wire("Rail-1-outnod", "SR04-1-inpin"),
            "reaStep=\"10000000\""),
          trigger(line_on_pin(c, "SR04-1-trigpin", "Trigger-1", IoPin::output)),
          echo(line_on_pin(c, "SR04-1-outpin", "Echo-1", IoPin::input))
    {
    }

    // A trigger of `length` from `time`; returns its fall.
    std::uint64_t trig(std::uint64_t time, std::uint64_t length = 20 * kUs)
    {
        trigger->at(time, true);
        trigger->at(time + length, false);
        return time + length;
    }

    PartCircuit c;
    std::unique_ptr<ScriptedLine> trigger;  // go before the circuit
    std::unique_ptr<ScriptedLine> echo;
};

// An echo of `us` microseconds 200 us after a trigger falling at `fall`.
Edges echo_edges(std::uint64_t fall, int us)
{
    const std::uint64_t rise = fall + 200 * kUs;
    return {{rise, true}, {rise + static_cast<std::uint64_t>(us) * kUs, false}};
}

TEST(SR04, PinsAndLibraryItem)
{
    SonarRig rig;
    auto* sonar = rig.c.get<SR04>("SR04-1");
    EXPECT_EQ(contact_test::pin_ids(*sonar), (std::vector<std::string>{"SR04-1-inpin", "SR04-1-vccpin", "SR04-1-gndpin",
                                                                       "SR04-1-trigpin", "SR04-1-outpin"}));
    const std::vector<Pin*> pins = sonar->getPins();
    EXPECT_TRUE(pins[1]->isUnused());
    EXPECT_TRUE(pins[2]->isUnused());
    auto* echo = dynamic_cast<IoPin*>(pins[4]);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->getPinMode(), IoPin::output);
    EXPECT_DOUBLE_EQ(echo->getOutHighV(), 5);
}

// Any voltage gives a length in range: limited before the conversion to an
// integer.
TEST(SR04, EchoLengthOfAnyVoltage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, int>> cases = {
        {1.0, 5814}, {0.01, 116},   {0.02, 116},    {0.0201, 117}, {-1, 116},   {6.5, 37791},
        {10, 38000}, {1e12, 38000}, {1e300, 38000}, {inf, 38000},  {-inf, 116}, {std::nan(""), 116},
    };
    for (const auto& [volts, us] : cases)
        EXPECT_EQ(SR04::echoLength(volts), us) << volts;
}

// The echo rises 200 us after the trigger falls, lasts the length of the
// distance voltage and drives 5 V.
TEST(SR04, EchoOfTheDistanceAfterTheTriggerFalls)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"1", 5814}, {"0.01", 116}, {"-1", 116}, {"10", 38000}, {"1e12", 38000}};
    for (const auto& [volts, us] : cases) {
        SCOPED_TRACE(volts);
        SonarRig rig(volts);
        const std::uint64_t fall = rig.trig(100 * kUs + 7, 300 * kUs);
        rig.c.start();
        run_until(rig.c, fall + 300 * kUs);
        EXPECT_NEAR(rig.c.volt("SR04-1-outpin"), 5.0, 1e-6);
        run_until(rig.c, fall + 40 * kMs);
        EXPECT_EQ(rig.echo->edgesAfter(1), echo_edges(fall, us));
        EXPECT_NEAR(rig.c.volt("SR04-1-outpin"), 0.0, 1e-6);
    }
}

TEST(SR04, ATriggerOfTenMicrosecondsIsTheShortestTaken)
{
    SonarRig rig;
    rig.trig(100 * kUs, 9900 * 1000);  // 9.9 us
    const std::uint64_t fall = rig.trig(1 * kMs, 10 * kUs);
    rig.c.start();
    run_until(rig.c, fall + 7 * kMs);
    EXPECT_EQ(rig.echo->edgesAfter(1), echo_edges(fall, 5814));
}

// The distance is read when the trigger falls; a trigger that ends during
// an echo lengthens it by the new length.
TEST(SR04, DistanceReadAtTheFallAndATriggerDuringAnEchoLengthensIt)
{
    SonarRig rig;
    const std::uint64_t fall = rig.trig(100 * kUs);
    rig.c.start();
    run_until(rig.c, fall + 100 * kUs);
    ASSERT_TRUE(rig.c.set("Rail-1", "Voltage", "2"));
    run_until(rig.c, fall + 10 * kMs);
    EXPECT_EQ(rig.echo->edgesAfter(1), echo_edges(fall, 5814));

    const std::uint64_t again = rig.c.sim()->getSimTime() + 100 * kUs;
    rig.trigger->at(again, true);
    rig.trigger->at(again + 20 * kUs, false);
    ASSERT_TRUE(rig.c.set("Rail-1", "Voltage", "1"));
    const std::uint64_t during = again + 20 * kUs + 1 * kMs;  // 800 us into the echo
    rig.trigger->at(during - 20 * kUs, true);
    rig.trigger->at(during, false);
    const std::string out = run_until(rig.c, again + 20 * kMs);
    EXPECT_NE(out.find("Warning: Simulator::addEvent Repeated event"), std::string::npos);
    EXPECT_EQ(rig.echo->edgesAfter(fall + 10 * kMs), echo_edges(again + 20 * kUs, 2 * 5814));
}

// A run stopped during an echo starts the next one with the echo low.
TEST(SR04, ARestartAfterAStopDuringAnEchoStartsLow)
{
    SonarRig rig;
    const std::uint64_t fall = rig.trig(100 * kUs);
    rig.c.start();
    run_until(rig.c, fall + 1 * kMs);
    ASSERT_NEAR(rig.c.volt("SR04-1-outpin"), 5.0, 1e-6);
    rig.c.stop();
    rig.c.start();
    rig.c.windows(3);
    EXPECT_NEAR(rig.c.volt("SR04-1-outpin"), 0.0, 1e-6);
    EXPECT_TRUE(rig.echo->edgesAfter(1).empty());
}

}  // namespace
