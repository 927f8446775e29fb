// The one-pin sources: fixed voltage, rail and ground. When each drives its
// node, at which level, and how host changes during a run reach the node.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/FixedVolt.h"
#include "components/passive/Ground.h"
#include "components/passive/Rail.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

constexpr double kLow = 1e-9;  // a digital pin's low output level

// A one-pin source loaded with 1 kOhm to ground.
std::string loaded(const std::string& type, const Attributes& attributes = {})
{
    // The source's output pin is "Source-1-outnod"; the load runs from it through Resistor-1 to
    // ground.
    return item(type, "Source-1", attributes) + item("Resistor", "Resistor-1", {{"Resistance", "1000"}})
           + item("Ground", "Ground-1") + wire("Source-1-outnod", "Resistor-1-lPin")
           + wire("Resistor-1-rPin", "Ground-1-Gnd");
}

TEST(FixedVolt, NewOneHasItsDefaultsAndAPendingOutputRequest)
{
    PartCircuit c(item("Fixed Voltage", "Source-1"));
    FixedVolt* f = c.get<FixedVolt>("Source-1");
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->getVoltage(), 5.0);
    EXPECT_DOUBLE_EQ(f->outPin()->getOutHighV(), 5.0);
    EXPECT_EQ(f->outPin()->getId(), "Source-1-outnod");
    EXPECT_EQ(c.prop("Source-1", "Small"), "false");
    // A new source reads "Out" as true: its output request is pending until a run serves it.
    EXPECT_EQ(c.prop("Source-1", "Out"), "true");
}

TEST(FixedVolt, DrivesItsVoltageFromTheFirstWindowAndServesTheRequest)
{
    PartCircuit c(loaded("Fixed Voltage"));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 5.0, 1e-8);
    // After the first windows "Out" reads false, as the request has been served.
    EXPECT_EQ(c.prop("Source-1", "Out"), "false");
}

struct OutCase
{
    const char* out;
    double volts;
};

void PrintTo(const OutCase& o, std::ostream* os)
{
    *os << "Out " << o.out;
}

class FixedVoltOut : public ::testing::TestWithParam<OutCase>
{
};

TEST_P(FixedVoltOut, TheItemLinesOutDecidesTheLevelForTheWholeRun)
{
    // "Out" given in the item lines decides the level: false keeps the low level kLow, true drives
    // the 3 V set.
    PartCircuit c(loaded("Fixed Voltage", {{"Voltage", "3"}, {"Out", GetParam().out}}));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("Source-1-outnod"), GetParam().volts, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(FixedVolt, FixedVoltOut, ::testing::Values(OutCase{"false", kLow}, OutCase{"true", 3.0}),
                         tarnek_test::named_by([](const OutCase& o) { return tarnek_test::test_name("Out", o.out); }));

TEST(FixedVolt, AVoltageChangeDuringARunIsDrivenAtTheNextWindow)
{
    PartCircuit c(loaded("Fixed Voltage"));
    c.start();
    c.windows(2);
    // The set does not change the node at once; the next window drives 3.3 V.
    ASSERT_TRUE(c.set("Source-1", "Voltage", "3.3"));
    EXPECT_NEAR(c.volt("Source-1-outnod"), 5.0, 1e-8);
    c.windows(1);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 3.3, 1e-8);
}

TEST(FixedVolt, OutFalseDuringARunLeavesADrivenOutputWhereItIs)
{
    PartCircuit c(loaded("Fixed Voltage"));
    c.start();
    c.windows(2);
    // With the output already driven, clearing "Out" neither lowers nor removes it.
    ASSERT_TRUE(c.set("Source-1", "Out", "false"));
    c.windows(2);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 5.0, 1e-8);
}

// A host update raises the output request before it sets "Out", so "Out"
// false withdraws it: set while stopped, the next run leaves the output low.
TEST(FixedVolt, HostOutFalseWhileStoppedLeavesTheNextRunLow)
{
    PartCircuit c(loaded("Fixed Voltage", {{"Voltage", "3"}}));
    c.start();
    c.windows(2);
    ASSERT_NEAR(c.volt("Source-1-outnod"), 3.0, 1e-8);
    c.stop();
    // The set while stopped reads back as false, and the next run keeps the output at kLow.
    ASSERT_TRUE(c.set("Source-1", "Out", "false"));
    EXPECT_EQ(c.prop("Source-1", "Out"), "false");
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("Source-1-outnod"), kLow, 1e-8);
}

TEST(FixedVolt, OutWhileStoppedWritesTheLowLevelAtOnce)
{
    PartCircuit c(item("Fixed Voltage", "Source-1"));
    FixedVolt* f = c.get<FixedVolt>("Source-1");
    // The pin is forced high first so that the low level written by setOut can be seen.
    f->outPin()->setOutState(true);
    f->setOut(true);
    // Stopped, setOut(true) writes the low output state at once while the flag itself reads true.
    EXPECT_FALSE(f->outPin()->getOutState());
    EXPECT_TRUE(f->isOut());
}

TEST(FixedVolt, AStampWhilePausedDoesNotAskForAnUpdate)
{
    PartCircuit c(loaded("Fixed Voltage"));
    c.start();
    c.windows(1);
    FixedVolt* f = c.get<FixedVolt>("Source-1");
    ASSERT_TRUE(c.sim()->pauseSim());
    // The flag is cleared by hand so that only this stamp can set it again.
    f->eElement::changed = false;
    f->stamp();
    EXPECT_FALSE(f->eElement::changed);
    c.sim()->resumeSim();
    // Once resumed the same stamp asks for an update.
    f->stamp();
    EXPECT_TRUE(f->eElement::changed);
}

TEST(Rail, DrivesItsVoltageFromTheStartOfTheRun)
{
    PartCircuit c(loaded("Rail", {{"Voltage", "12"}}));
    c.start();
    // One window is enough: the rail drives its level from the start of the run.
    c.windows(1);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 12.0, 1e-8);
}

TEST(Rail, AVoltageChangeDuringARunIsDrivenAtOnceWithTheRunPausedAroundIt)
{
    PartCircuit c(loaded("Rail", {{"Voltage", "5"}}));
    c.start();
    c.windows(1);
    Rail* rail = c.get<Rail>("Source-1");
    // The rail drives a change at once: the pin's level and its output state are set before any
    // further window, and the run is still running after.
    ASSERT_TRUE(c.set("Source-1", "Voltage", "-2"));
    // Driven before any further window: the pin's level and source are set.
    EXPECT_DOUBLE_EQ(rail->outPin()->getOutHighV(), -2.0);
    EXPECT_TRUE(rail->outPin()->getOutState());
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(1);
    EXPECT_NEAR(c.volt("Source-1-outnod"), -2.0, 1e-8);
}

TEST(Rail, AChangeWhileTheHostHoldsTheRunPausedLeavesItPaused)
{
    PartCircuit c(loaded("Rail", {{"Voltage", "5"}}));
    c.start();
    c.windows(1);
    ASSERT_TRUE(c.sim()->pauseSim());
    // A change while the host holds the pause leaves the run paused; the level appears after
    // resuming and one window.
    ASSERT_TRUE(c.set("Source-1", "Voltage", "7"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kPaused);
    c.sim()->resumeSim();
    c.windows(1);
    EXPECT_NEAR(c.volt("Source-1-outnod"), 7.0, 1e-8);
}

TEST(Ground, HoldsItsNodeAtTheLowLevelAndHasOnlyTheBaseProperties)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "Resistor-1")
                  + item("Ground", "Ground-1") + wire("Rail-1-outnod", "Resistor-1-lPin")
                  + wire("Resistor-1-rPin", "Ground-1-Gnd"));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt("Ground-1-Gnd"), kLow, 1e-10);  // 1e-9 V, lifted 5e-11 V by the load current
    Ground* g = c.get<Ground>("Ground-1");
    // Ground has a single property group, "CompBase", and none of its own.
    ASSERT_EQ(g->getPropGroups().size(), 1u);
    EXPECT_EQ(g->getPropGroups()[0].name, "CompBase");
}

}  // namespace
