// The variable resistor and the value rules every dial part shares: range,
// grid of 1/1000 of the range, dial step, range setters, linked values and
// when a value reaches the element.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/VarResistor.h"
#include "kernel/CircMatrix.h"

namespace {

using namespace part_test;

const char* const kId = "VarResistor-1";

// Rail 5 V - variable resistor - mid - 1 kOhm - ground.
std::string divider(const Attributes& attributes = {})
{
    // The 1 kOhm resistor to ground turns the variable resistor's value into a voltage at
    // Resistor-1-lPin, and mid_volts predicts that voltage.
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("VarResistor", kId, attributes)
           + item("Resistor", "Resistor-1", {{"Resistance", "1000"}}) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", std::string(kId) + "-lPin") + wire(std::string(kId) + "-rPin", "Resistor-1-lPin")
           + wire("Resistor-1-rPin", "Ground-1-Gnd");
}

double mid_volts(double ohms)
{
    // This is the divider ratio with the 1 kOhm lower leg. For example, 250 Ohm gives 5 × 1000 /
    // 1250 = 4 V, and 750 Ohm gives about 2.857 V.
    return 5.0 * 1000 / (ohms + 1000);
}

TEST(VarResistor, NewOneHasItsRangeItsPinsAndTheFloorResistance)
{
    PartCircuit c(item("VarResistor", kId));
    VarResistor* r = c.get<VarResistor>(kId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getVal(), 0.0);
    EXPECT_EQ(r->getMinVal(), 0.0);
    EXPECT_EQ(r->getMaxVal(), 1000.0);
    EXPECT_EQ(r->getStep(), 0.0);
    // The value 0 reaches the element as the 1e-12 Ohm floor, so the admittance is 1 / 1e-12.
    EXPECT_DOUBLE_EQ(r->getAdmit(), 1e12);
    EXPECT_EQ(r->getEpin(0)->getId(), "VarResistor-1-lPin");
    EXPECT_EQ(r->getEpin(1)->getId(), "VarResistor-1-rPin");
    EXPECT_EQ(r->getPins(), (std::vector<Pin*>{c.circuit()->getPin("VarResistor-1-lPin"),
                                               c.circuit()->getPin("VarResistor-1-rPin")}));
    EXPECT_EQ(r->eElement::getId(), kId);

    std::vector<std::string> expected = {"Main(0)", "Min_Resistance|Minimum Resistance|Ω|double|0",
                                         "Max_Resistance|Maximum Resistance|Ω|double|0",
                                         "Value_Ohm|Current Value|Ω|double|0", "Dial_Step|Dial Step|Ω|double|0"};
    // The dial's property lines from the shared helper come after the four main properties.
    for (const std::string& line : dial_layout(2))
        expected.push_back(line);
    EXPECT_EQ(layout(*r), expected);
}

// Property updates, in order, on a stopped variable resistor, and the value
// they leave.
struct ValueCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> updates;
    // This is the getVal() expected once every update has been applied, in the order listed.
    double value;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.updates);
}

class VarResistorValues : public ::testing::TestWithParam<ValueCase>
{
};

// A dial step rounds the value to the nearest multiple of the step. 950 / 300 ≈ 3.17 gives 900,
// and 460 / 300 ≈ 1.53 gives 600. 1000 / 400 = 2.5 rounds up to 1200, which is above the maximum
// and stays there. A step set after the value leaves the value as it was.
TEST_P(VarResistorValues, ClampGridAndDialStep)
{
    const ValueCase& v = GetParam();
    PartCircuit c(item("VarResistor", kId));
    for (const auto& [property, text] : v.updates)
        ASSERT_TRUE(c.set(kId, property, text)) << property << " " << text;
    VarResistor* r = c.get<VarResistor>(kId);
    // The tolerance is relative above 1 and absolute below it. So 1e308 gets 1e299 of room, and 0
    // gets 1e-9.
    EXPECT_NEAR(r->getVal(), v.value, 1e-9 * std::max(1.0, v.value));
    // Stopped: the element follows at once.
    EXPECT_NEAR(r->getRes(), std::max(v.value, 1e-12), 1e-9 * std::max(1.0, v.value));
}

// The default range is 0 to 1000, so the grid is 1 Ohm and 123.4567 becomes 123. With a maximum of
// 10 the grid is 0.01, and 3.14159 becomes 3.14. A bound set past the other stops at it, and the
// value follows. With minimum and maximum both 500, the value 3 is held at 500, and a step of 400
// then takes it to 400. 1e308 / 1e-300 is beyond the double range, and that value is left
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    VarResistor, VarResistorValues,
    ::testing::Values(
        ValueCase{"GridOfOneOhm", {{"Value_Ohm", "123.4567"}}, 123},
        ValueCase{"AboveTheMaximum", {{"Value_Ohm", "5000"}}, 1000},
        ValueCase{"BelowTheMinimum", {{"Value_Ohm", "-5"}}, 0}, ValueCase{"UnitPrefix", {{"Value_Ohm", "0.25 k"}}, 250},
        ValueCase{"RangeOfTen", {{"Max_Resistance", "10"}, {"Value_Ohm", "3.14159"}}, 3.14},
        ValueCase{"RangeOfTenClamps", {{"Max_Resistance", "10"}, {"Value_Ohm", "11"}}, 10},
        ValueCase{"StepRoundsDown", {{"Dial_Step", "300"}, {"Value_Ohm", "950"}}, 900},
        ValueCase{"StepRoundsUp", {{"Dial_Step", "300"}, {"Value_Ohm", "460"}}, 600},
        ValueCase{"StepIsNotClampedAgain", {{"Dial_Step", "400"}, {"Value_Ohm", "1000"}}, 1200},
        ValueCase{"StepAloneLeavesTheValue", {{"Value_Ohm", "460"}, {"Dial_Step", "300"}}, 460},
        ValueCase{"NegativeStepIsNone", {{"Dial_Step", "-3"}, {"Value_Ohm", "461"}}, 461},
        ValueCase{"MaximumBelowMinimumStopsAtIt",
                  {{"Value_Ohm", "700"}, {"Min_Resistance", "400"}, {"Max_Resistance", "100"}},
                  400},
        ValueCase{"MinimumAboveMaximumStopsAtIt",
                  {{"Value_Ohm", "100"}, {"Max_Resistance", "600"}, {"Min_Resistance", "900"}},
                  600},
        ValueCase{"MaximumReclampsTheValue",
                  {{"Max_Resistance", "2000"}, {"Value_Ohm", "5000"}, {"Max_Resistance", "1500"}},
                  1500},
        ValueCase{"ZeroWidthHoldsTheMinimum",
                  {{"Max_Resistance", "500"}, {"Min_Resistance", "500"}, {"Value_Ohm", "3"}},
                  500},
        ValueCase{"ZeroWidthThenTheDialStep",
                  {{"Max_Resistance", "500"}, {"Min_Resistance", "500"}, {"Dial_Step", "400"}, {"Value_Ohm", "3"}},
                  400},
        ValueCase{"HugeRangeKeepsTheGrid", {{"Max_Resistance", "1e308"}, {"Value_Ohm", "5e307"}}, 5e307},
        ValueCase{
            "TinyStepOnAHugeValueLeavesTheValue",
            {{"Max_Resistance", "1e308"}, {"Value_Ohm", "1e308"}, {"Dial_Step", "1e-300"}, {"Value_Ohm", "1e308"}},
            1e308}),
    tarnek_test::named_by(&ValueCase::name));

// A range bound of 0 or below is raised to 1e-12. A maximum of -4 becomes 1e-12 and pulls the
// value down with it, while the step stays 0.
TEST(VarResistor, RangeSettersRaiseTheirValueToTheFloor)
{
    PartCircuit c(item("VarResistor", kId));
    ASSERT_TRUE(c.set(kId, "Min_Resistance", "0"));
    EXPECT_EQ(c.value(kId, "Min_Resistance"), 1e-12);
    ASSERT_TRUE(c.set(kId, "Max_Resistance", "-4"));
    EXPECT_EQ(c.value(kId, "Max_Resistance"), 1e-12);
    EXPECT_EQ(c.value(kId, "Value_Ohm"), 1e-12);
    EXPECT_EQ(c.value(kId, "Dial_Step"), 0.0);
}

// The dial value is added to the minimum: 1000 + 333 = 1333, and 1000 + 1500 = 2500, past the 2000
// maximum. With a step of 300, 1333 / 300 ≈ 4.44 rounds to 4, giving 1200, and the stopped element
// takes it at once.
TEST(VarResistor, TheDialSetsTheValueWithoutTheGridOrTheClamp)
{
    PartCircuit c(item("VarResistor", kId, {{"Max_Resistance", "2000"}, {"Min_Resistance", "1000"}}));
    VarResistor* r = c.get<VarResistor>(kId);
    r->setDialValue(333);
    EXPECT_DOUBLE_EQ(r->getVal(), 1333);
    r->setDialValue(1500);
    EXPECT_DOUBLE_EQ(r->getVal(), 2500);
    ASSERT_TRUE(c.set(kId, "Dial_Step", "300"));
    r->setDialValue(333);
    EXPECT_DOUBLE_EQ(r->getVal(), 1200);
    EXPECT_DOUBLE_EQ(r->getRes(), 1200);
}

TEST(VarResistor, ALinkedValueWithIndexZeroChangesNothing)
{
    PartCircuit c(item("VarResistor", kId, {{"Value_Ohm", "100"}}));
    VarResistor* r = c.get<VarResistor>(kId);
    // Index 0 is ignored. Index 1 sets the value, and the 1 Ohm grid turns 700.4 into 700.
    r->setLinkedValue(700, 0);
    EXPECT_EQ(r->getVal(), 100);
    r->setLinkedValue(700.4, 1);
    EXPECT_EQ(r->getVal(), 700);
}

TEST(VarResistor, DuringARunAValueReachesTheElementAtTheNextWindow)
{
    PartCircuit c(divider({{"Value_Ohm", "250"}}));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), mid_volts(250), 1e-8);

    ASSERT_TRUE(c.set(kId, "Value_Ohm", "750"));
    VarResistor* r = c.get<VarResistor>(kId);
    EXPECT_EQ(r->getVal(), 750);
    // The value changes at once, but while the circuit runs the element keeps 250 until the next
    // window applies the new value.
    EXPECT_DOUBLE_EQ(r->getRes(), 250);
    c.windows(1);
    EXPECT_DOUBLE_EQ(r->getRes(), 750);
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), mid_volts(750), 1e-8);

    // A window without a change leaves the element alone.
    const std::uint64_t factors = c.sim()->getMatrix()->getFactorCount();
    c.windows(3);
    EXPECT_EQ(c.sim()->getMatrix()->getFactorCount(), factors);
}

TEST(VarResistor, ValuesThatAreNoNumberOrNotFiniteAreRefusedAndChangeNothing)
{
    PartCircuit c(item("VarResistor", kId, {{"Value_Ohm", "123"}}));
    // Each refused text must be named on standard error. A fresh capture for each text keeps the
    // messages apart.
    for (const auto& [property, text] : std::vector<std::pair<std::string, std::string>>{
             {"Value_Ohm", "nan"}, {"Max_Resistance", "inf"}, {"Min_Resistance", "-inf"}, {"Value_Ohm", "abc"}}) {
        StderrCapture err;
        EXPECT_FALSE(c.set(kId, property, text)) << property << " " << text;
        EXPECT_NE(err.text().find(text), std::string::npos) << err.text();
    }
    // The refusals leave the earlier value 123 and the default range of 0 to 1000.
    EXPECT_EQ(c.value(kId, "Value_Ohm"), 123);
    EXPECT_EQ(c.value(kId, "Max_Resistance"), 1000);
    EXPECT_EQ(c.value(kId, "Min_Resistance"), 0);
}

}  // namespace
