// The 555 timer: its divider and levels with the control pin unwired or
// driven, the reset, trigger and threshold comparisons, the 10 ns output
// event and the supply changes it ignores.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/Lm555.h"
#include "kernel/eNode.h"

namespace {

using namespace part_test;
using namespace logic_parts;

std::string chip_pin(int k)
{
    return "T-1-ePin" + std::to_string(k);
}

// Supply, reset, trigger and threshold on rails, ground on a ground; the
// output and discharge loaded by 1 kOhm to the supply rail's own ground.
std::string timer(const std::string& trigger, const std::string& threshold, const std::string& reset = "5",
                  const std::string& more = "")
{
    return item("Lm555", "T-1") + item("Ground", "G-1") + wire("G-1-Gnd", chip_pin(0)) + rail_on(chip_pin(7), "5")
           + rail_on(chip_pin(3), reset) + rail_on(chip_pin(1), trigger) + rail_on(chip_pin(5), threshold)
           + item("Resistor", "Load-1", {{"Resistance", "1 k"}}) + item("Ground", "G-2")
           + wire(chip_pin(2), "Load-1-lPin") + wire("Load-1-rPin", "G-2-Gnd") + more;
}

// The output's logical state and the discharge switch agree.
bool out_high(PartCircuit& c)
{
    auto* t = c.get<Lm555>("T-1");
    const bool high = t->getOutPin()->getOutState();
    EXPECT_DOUBLE_EQ(t->getDischargeRes(), high ? 1e14 : 1);
    return high;
}

TEST(Lm555, WithTheControlPinUnwiredTheInnerDividerSetsTwoThirdsOfTheSupply)
{
    PartCircuit c(timer("1.6", "0"));
    c.start();
    c.windows(2);
    auto* t = c.get<Lm555>("T-1");
    ASSERT_NE(t->getThresholdNode(), nullptr);
    EXPECT_EQ(t->getThresholdNode()->getId(), "T-1-threNode");
    EXPECT_NEAR(t->getThresholdNode()->getVolt(), 5.0 * 10 / 15, 1e-6);
    EXPECT_NEAR(t->getOutPin()->getOutHighV(), 3.7, 1e-9);
    EXPECT_NEAR(t->getOutPin()->getOutLowV(), 0.0, 1e-9);
    EXPECT_TRUE(out_high(c)) << "1.6 V is below the trigger level of 1.667 V";
    EXPECT_NEAR(c.volt(chip_pin(2)), 3.7 * 1000 / 1003.5, 1e-6);
}

struct ComparisonCase
{
    const char* name;
    const char* trigger;
    const char* threshold;
    const char* reset;
    const char* control;  // empty: unwired
    bool high;
};

void PrintTo(const ComparisonCase& c, std::ostream* os)
{
    *os << c.name << ": trigger " << c.trigger << " V, threshold " << c.threshold << " V";
}

class Comparisons : public ::testing::TestWithParam<ComparisonCase>
{
};

// Each case starts from a set output (trigger low) and then moves the pins
// to the case's levels.
TEST_P(Comparisons, SetAndClearTheOutput)
{
    const ComparisonCase& k = GetParam();
    std::string more = *k.control ? rail_on(chip_pin(4), k.control) : std::string();
    PartCircuit c(timer("0", "0", "5", more));
    c.start();
    c.windows(1);
    ASSERT_TRUE(out_high(c));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(1), "Voltage", k.trigger));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(5), "Voltage", k.threshold));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(3), "Voltage", k.reset));
    c.windows(2);
    EXPECT_EQ(out_high(c), k.high);
}

INSTANTIATE_TEST_SUITE_P(Lm555, Comparisons,
                         ::testing::Values(ComparisonCase{"BetweenLevelsKeepsHigh", "1.7", "3.3", "5", "", true},
                                           ComparisonCase{"ThresholdClears", "1.7", "3.4", "5", "", false},
                                           ComparisonCase{"TriggerWinsOverThreshold", "1.6", "5", "5", "", true},
                                           ComparisonCase{"ResetBelow0V7Wins", "0", "0", "0.69", "", false},
                                           ComparisonCase{"ResetFrom0V7LetsTheTriggerAct", "0", "0", "0.71", "", true},
                                           ComparisonCase{"ControlAt4VKeepsAt3V9", "2.1", "3.9", "5", "4", true},
                                           ComparisonCase{"ControlAt4VClearsAt4V1", "2.1", "4.1", "5", "4", false}),
                         tarnek_test::named_by(&ComparisonCase::name));

TEST(Lm555, AControlPinDrivenAt4VMovesTheTriggerLevelTo2V)
{
    PartCircuit c(timer("2.1", "0", "5", rail_on(chip_pin(4), "4")));
    c.start();
    c.windows(2);
    EXPECT_FALSE(out_high(c));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(1), "Voltage", "1.9"));
    c.windows(1);
    EXPECT_TRUE(out_high(c));
}

// With a 4 ns step window the event of a trigger crossing, 10 ns later,
// falls in the third window.
TEST(Lm555, TheOutputFollows10nsAfterTheCrossing)
{
    PartCircuit c(timer("5", "0"), "reaStep=\"4000\"");
    c.start();
    c.windows(10);
    ASSERT_FALSE(out_high(c));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(1), "Voltage", "0"));
    c.windows(2);
    EXPECT_FALSE(out_high(c)) << "8 ns after the crossing";
    c.windows(1);
    EXPECT_TRUE(out_high(c)) << "12 ns after the crossing";
}

// The rail holds its node a little below 5 V: a step to 5.0009 V stays
// within 1 mV.
TEST(Lm555, ASupplyStepOfAtMost1mVQueuesNothing)
{
    PartCircuit c(timer("5", "0"));
    c.start();
    c.windows(2);
    auto* t = c.get<Lm555>("T-1");
    ASSERT_TRUE(c.set("Rail-" + chip_pin(7), "Voltage", "5.0009"));
    c.windows(1);
    EXPECT_EQ(t->getEventTime(), 0u);
    EXPECT_NEAR(t->getOutPin()->getOutHighV(), 3.7, 1e-9);
    ASSERT_TRUE(c.set("Rail-" + chip_pin(7), "Voltage", "6"));
    c.windows(1);
    EXPECT_NEAR(t->getOutPin()->getOutHighV(), 4.7, 1e-9);
}

TEST(Lm555, ASupplyOf1VGivesAHighLevelAtGround)
{
    PartCircuit c(timer("0", "0"));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(7), "Voltage", "1"));
    ASSERT_TRUE(c.set("Rail-" + chip_pin(3), "Voltage", "1"));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.get<Lm555>("T-1")->getOutPin()->getOutHighV(), 0.0, 1e-9);
}

TEST(Lm555, WithoutASupplyWireNothingHappens)
{
    PartCircuit c(item("Lm555", "T-1") + item("Ground", "G-1") + wire("G-1-Gnd", chip_pin(0))
                  + rail_on(chip_pin(3), "5"));
    c.start();
    c.windows(2);
    EXPECT_EQ(c.get<Lm555>("T-1")->getEventTime(), 0u);
}

// The astable: supply 5 V, 1 kOhm and 10 kOhm, 10 uF, 100 us windows. The
// output stays high ln 3 x 110 ms (the capacitor starts empty), then
// ln 2 x 110 ms high and about ln 2 x 100 ms low.
TEST(Lm555, AnAstableFollowsItsRcTimes)
{
    PartCircuit c(item("Lm555", "T-1") + rail_on(chip_pin(7), "5") + rail_on(chip_pin(3), "5") + item("Ground", "G-1")
                      + wire("G-1-Gnd", chip_pin(0)) + item("Resistor", "Ra", {{"Resistance", "1 k"}})
                      + rail_on("Ra-lPin", "5") + item("Node", "Node-2") + wire("Ra-rPin", "Node-2-0")
                      + wire("Node-2-1", chip_pin(6)) + item("Resistor", "Rb", {{"Resistance", "10 k"}})
                      + wire("Node-2-2", "Rb-lPin") + item("Node", "Node-1", {{"Num", "4"}})
                      + wire("Rb-rPin", "Node-1-0") + wire("Node-1-1", chip_pin(5)) + wire("Node-1-2", chip_pin(1))
                      + item("Capacitor", "C-1", {{"Capacitance", "10 uF"}}) + item("Ground", "G-2")
                      + wire("Node-1-3", "C-1-lPin") + wire("C-1-rPin", "G-2-Gnd"),
                  "reaStep=\"100000000\"");
    c.start();
    std::vector<double> changes;  // ms
    bool high = true;
    for (int window = 1; window <= 4000; ++window) {
        c.windows(1);
        const bool now = c.get<Lm555>("T-1")->getOutPin()->getOutState();
        if (now != high)
            changes.push_back(window * 0.1);
        high = now;
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 120.8, 0.5);
    EXPECT_NEAR(changes[1] - changes[0], 69.5, 0.5);
    EXPECT_NEAR(changes[2] - changes[1], 76.2, 0.5);
}

}  // namespace
