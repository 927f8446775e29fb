// The diac's switching rule, evaluated on node voltages set by hand (edge
// cases of both polarities, strict comparisons, settings without limits),
// and a diac behind 1 kOhm from a stepped rail against the on and off
// circuits solved exactly.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/Diac.h"
#include "components/active/SwitchedTestSupport.h"
#include "kernel/eNode.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;

using switched_test::blocking;
using switched_test::conducting;

std::string behind_resistor(const std::string& volts)
{
    return switched_test::stage("Diac", volts, "1 k");
}

// Sets the terminal and mid-node voltages and evaluates once.
class DiacRule : public switched_test::RuleHarness<Diac>
{
protected:
    DiacRule() : RuleHarness(behind_resistor("0")) {}

    bool evaluate(double left, double right, double mid)
    {
        return RuleHarness::evaluate({{"-lPin", left}, {"-rPin", right}}, mid);
    }

    void turnOn()
    {
        evaluate(40, 0, 0);
        ASSERT_TRUE(device->isOn());
    }
};

struct RuleCase
{
    const char* name;
    bool on;                  // the state before
    double left, right, mid;  // V
    bool expectOn;
    bool expectPass;  // the converged flag cleared
};

void PrintTo(const RuleCase& r, std::ostream* os)
{
    *os << r.name;
}

class DiacRules : public DiacRule, public ::testing::WithParamInterface<RuleCase>
{
};

// Breakdown 30 V, holding 10 mA; on, the resistor is 500 Ohm, so the
// current is (mid - right) / 500.
TEST_P(DiacRules, SwitchOnlyPastTheStrictLimits)
{
    const RuleCase& r = GetParam();
    if (r.on)
        turnOn();
    EXPECT_EQ(evaluate(r.left, r.right, r.mid), r.expectPass);
    EXPECT_EQ(device->isOn(), r.expectOn);
    EXPECT_EQ(device->getResistor()->getRes(), r.expectOn ? 500 : 1e8);
}

INSTANTIATE_TEST_SUITE_P(
    Diac, DiacRules,
    ::testing::Values(RuleCase{"ExactlyTheBreakdownStaysOff", false, 30, 0, 0, false, false},
                      RuleCase{"ExactlyTheBreakdownReversedStaysOff", false, 0, 30, 30, false, false},
                      RuleCase{"AboveTheBreakdownTurnsOn", false, 30.001, 0, 0, true, true},
                      RuleCase{"AboveTheBreakdownReversedTurnsOn", false, 0, 30.001, 30.001, true, true},
                      RuleCase{"BelowTheHoldingCurrentTurnsOff", true, 10, 0, 4.99, false, true},
                      RuleCase{"AboveTheHoldingCurrentStaysOn", true, 10, 0, 5.01, true, false},
                      RuleCase{"ReversedBelowTheHoldingCurrentTurnsOff", true, 0, 10, 5.01, false, true},
                      RuleCase{"ReversedAboveTheHoldingCurrentStaysOn", true, 0, 10, 4.99, true, false},
                      RuleCase{"AboveTheBreakdownStaysOnWhateverItsCurrent", true, 31, 0, 0, true, false},
                      RuleCase{"ReversedAboveTheBreakdownStaysOn", true, 0, 31, 31, true, false}),
    tarnek_test::named_by(&RuleCase::name));

// A current of exactly the holding current keeps the diac on; the next
// current below it turns it off.
TEST_F(DiacRule, ExactlyTheHoldingCurrentStaysOn)
{
    turnOn();
    c.node("X-1-rPin")->setVolt(0);
    device->getMidNode()->setVolt(3.7);
    const double current = device->getResistor()->computeCurrent();
    device->setHoldCurr(current);
    EXPECT_FALSE(evaluate(10, 0, 3.7));
    EXPECT_TRUE(device->isOn());
    device->setHoldCurr(std::nextafter(current, HUGE_VAL));
    EXPECT_TRUE(evaluate(10, 0, 3.7));
    EXPECT_FALSE(device->isOn());
}

TEST_F(DiacRule, SettingsWithoutLimits)
{
    // A negative breakdown voltage turns the diac on at once; a negative
    // holding current never lets it go.
    device->setBrkVolt(-1);
    device->setHoldCurr(-1);
    evaluate(0, 0, 0);
    EXPECT_TRUE(device->isOn());
    device->setBrkVolt(30);
    evaluate(0, 0, 0);
    EXPECT_TRUE(device->isOn());
}

struct StepCase
{
    const char* volts;
    bool on;
};

// A rail stepped 40, 20, 15, 25, 35 V: it fires above 30 V, holds while
// its current stays above 10 mA, and turns off below it until the rail
// passes 30 V again. On, the diac is a junction and 500 Ohm; off, 100 MOhm.
TEST(Diac, BehindAResistorFromASteppedRail)
{
    PartCircuit c(behind_resistor("40"));
    c.start();
    for (const StepCase& step : {StepCase{"40", true}, StepCase{"20", true}, StepCase{"15", false},
                                 StepCase{"25", false}, StepCase{"35", true}}) {
        ASSERT_TRUE(c.set("Rail-1", "Voltage", step.volts));
        c.windows(3);
        const double volts = std::stod(step.volts);
        const double expected = step.on ? conducting(volts, 1000, 500) : blocking(volts, 1000, 1e8);
        EXPECT_NEAR(c.volt("X-1-lPin"), expected, 2e-3) << step.volts << " V";
        EXPECT_EQ(c.get<Diac>("X-1")->isOn(), step.on) << step.volts << " V";
    }
}

// Settings during a run: a new on resistance reaches the resistor at the
// next window; a breakdown voltage below the present voltage turns an off
// diac on at that window.
TEST(Diac, ChangesDuringARunApplyAtTheNextWindow)
{
    PartCircuit c(behind_resistor("40"));
    Diac* device = c.get<Diac>("X-1");
    c.start();
    c.windows(3);
    const double before = c.volt("X-1-lPin");
    ASSERT_NEAR(before, conducting(40, 1000, 500), 2e-3);

    ASSERT_TRUE(c.set("X-1", "ResOn", "1 k"));
    EXPECT_EQ(device->getResistor()->getRes(), 500);
    EXPECT_EQ(c.volt("X-1-lPin"), before);
    c.windows(2);
    EXPECT_NEAR(c.volt("X-1-lPin"), conducting(40, 1000, 1000), 2e-3);

    ASSERT_TRUE(c.set("X-1", "ResOn", "500 Ω"));  // "1 k" made bare numbers kilohms
    ASSERT_TRUE(c.set("Rail-1", "Voltage", "15"));
    c.windows(3);
    ASSERT_TRUE(c.set("Rail-1", "Voltage", "25"));
    c.windows(3);
    ASSERT_FALSE(device->isOn());
    ASSERT_TRUE(c.set("X-1", "BrkVolt", "20"));
    EXPECT_FALSE(device->isOn());
    c.windows(1);
    EXPECT_TRUE(device->isOn());
    c.windows(2);
    EXPECT_NEAR(c.volt("X-1-lPin"), conducting(25, 1000, 500), 2e-3);
}

}  // namespace
