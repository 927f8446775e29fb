// The voltage source and the value rules of the adjustable sources: the
// range that widens, the range setters, and when a value reaches the pin.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/VoltSource.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

const char* const kId = "Voltage Source-1";
const char* const kOut = "Voltage Source-1-outPin";

// The source loaded with 1 kOhm to ground.
std::string loaded(const Attributes& attributes = {})
{
    // The load gives the output a path to ground, so c.volt reads the driven level.
    return item("Voltage Source", kId, attributes) + item("Resistor", "Resistor-1", {{"Resistance", "1000"}})
           + item("Ground", "Ground-1") + wire(kOut, "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd");
}

TEST(VoltSource, NewOneDrivesZeroVolts)
{
    PartCircuit c(loaded());
    VoltSource* v = c.get<VoltSource>(kId);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(c.value(kId, "Value_Volt"), 0);
    EXPECT_EQ(c.value(kId, "MaxValue"), 0);
    EXPECT_EQ(c.value(kId, "MinValue"), 0);
    // Running reads true from the moment the part is made.
    EXPECT_EQ(c.prop(kId, "Running"), "true");
    EXPECT_EQ(v->outPin()->getId(), kOut);
    EXPECT_EQ(v->outPin()->getPinMode(), IoPin::source);
    EXPECT_EQ(v->getPins(), std::vector<Pin*>{v->outPin()});
    EXPECT_EQ(layout(*v), (std::vector<std::string>{
                              "Hidden1(1)", "Running|||bool|0", "Main(0)", "Value_Volt|Current Value|V|double|0",
                              "MaxValue|Max. Voltage|V|double|0", "MinValue|Min. Voltage|V|double|0"}));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 0, 1e-12);
}

struct RuleCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> updates;
    double value;
    double max;
    double min;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.updates);
}

class VarSourceRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(VarSourceRules, TheRangeWidensAndTheSettersKeepItsOrder)
{
    const RuleCase& r = GetParam();
    PartCircuit c(item("Voltage Source", kId));
    for (const auto& [property, text] : r.updates)
        ASSERT_TRUE(c.set(kId, property, text));
    EXPECT_DOUBLE_EQ(c.value(kId, "Value_Volt"), r.value);
    EXPECT_DOUBLE_EQ(c.value(kId, "MaxValue"), r.max);
    EXPECT_DOUBLE_EQ(c.value(kId, "MinValue"), r.min);
}

// A value outside the range moves the nearest bound out to it. A bound set past the other bound
// stops 0.001 short of it. A maximum of -1 against a minimum of 0 becomes 0.001 and brings the
// value down to it. A minimum of 10 against a maximum of 5 becomes 4.999. Setting Running to false
// is accepted, but it does not hold.
INSTANTIATE_TEST_SUITE_P(
    VoltSource, VarSourceRules,
    ::testing::Values(RuleCase{"AboveRaisesTheMaximum", {{"Value_Volt", "5"}}, 5, 5, 0},
                      RuleCase{"BelowLowersTheMinimum", {{"Value_Volt", "-2"}}, -2, 0, -2},
                      RuleCase{"MaximumBringsTheValueDown", {{"Value_Volt", "5"}, {"MaxValue", "3"}}, 3, 3, 0},
                      RuleCase{"MaximumBelowTheMinimum", {{"Value_Volt", "5"}, {"MaxValue", "-1"}}, 0.001, 0.001, 0},
                      RuleCase{"MinimumAboveTheMaximum", {{"MaxValue", "5"}, {"MinValue", "10"}}, 0, 5, 4.999},
                      RuleCase{"MinimumLeavesTheValue", {{"MaxValue", "5"}, {"MinValue", "2"}}, 0, 5, 2},
                      RuleCase{"RunningIsIgnored", {{"Running", "false"}, {"Value_Volt", "1"}}, 1, 1, 0}),
    tarnek_test::named_by(&RuleCase::name));

TEST(VoltSource, AValueWhileStoppedMovesThePinAtOnce)
{
    PartCircuit c(item("Voltage Source", kId));
    ASSERT_TRUE(c.set(kId, "Value_Volt", "3"));
    EXPECT_EQ(c.get<VoltSource>(kId)->outPin()->getOutHighV(), 3);
    // Setting the value leaves Running at true.
    EXPECT_EQ(c.prop(kId, "Running"), "true");
}

TEST(VoltSource, DuringARunTheNextWindowDrivesTheValue)
{
    PartCircuit c(loaded({{"Value_Volt", "3"}}));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 3, 1e-8);
    // The set is accepted, but the pin keeps 3 V until the next window.
    ASSERT_TRUE(c.set(kId, "Value_Volt", "-2"));
    EXPECT_NEAR(c.volt(kOut), 3, 1e-8);
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), -2, 1e-8);
    ASSERT_TRUE(c.set(kId, "Value_Volt", "5"));
    // A value of 5 followed by a maximum of 3 within one window drives 3, the value the maximum
    // left.
    ASSERT_TRUE(c.set(kId, "MaxValue", "3"));
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 3, 1e-8);
    // A minimum of 10 stops just under the maximum of 3 and leaves the value alone, so the pin
    // stays at 3 V.
    ASSERT_TRUE(c.set(kId, "MinValue", "10"));
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 3, 1e-8);
}

// A setter raises the drive request itself: a window that applies a new
// value drives it even when it comes between the setter and the host's own
// raising of the request after the update.
TEST(VoltSource, AWindowThatAppliesANewValueDrivesIt)
{
    PartCircuit c(loaded({{"Value_Volt", "3"}}));
    c.start();
    c.windows(2);
    VoltSource* v = c.get<VoltSource>(kId);
    // This goes through the property rather than through c.set, so only the setter's own request
    // can make the next window drive 4 V.
    ASSERT_TRUE(v->getProperty("Value_Volt")->setValStr("4"));
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 4, 1e-8);
    // Lowering the maximum also pulls the value down to 2.5, and that value must be driven in the
    // same way.
    ASSERT_TRUE(v->getProperty("MaxValue")->setValStr("2.5"));
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 2.5, 1e-8);
}

TEST(VoltSource, ValuesThatAreNotFiniteAreRefused)
{
    PartCircuit c(item("Voltage Source", kId, {{"Value_Volt", "3"}}));
    StderrCapture err;
    for (const char* property : {"Value_Volt", "MaxValue", "MinValue"})
        EXPECT_FALSE(c.set(kId, property, "nan")) << property;
    // 1e400 is beyond the double range and is refused just like nan.
    EXPECT_FALSE(c.set(kId, "Value_Volt", "1e400"));
    EXPECT_EQ(c.value(kId, "Value_Volt"), 3);
    // The maximum is 3 because the value 3 widened it when the part was made.
    EXPECT_EQ(c.value(kId, "MaxValue"), 3);
    EXPECT_EQ(c.value(kId, "MinValue"), 0);
}

}  // namespace
