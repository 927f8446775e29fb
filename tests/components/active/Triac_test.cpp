// The triac's switching rule, evaluated on node voltages set by hand (gate
// current against the trigger current, main current against the holding
// current, both by magnitude and strictly), and a triac fired, held and
// turned off in a circuit against the on and off circuits solved exactly.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/SwitchedTestSupport.h"
#include "components/active/Triac.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;
using switched_test::blocking;

constexpr double kOnOhms = 0.01;

// "-lPin" through 470 Ohm from 12 V, the gate through 220 Ohm from its rail
// (set by hand in the rule tests).
class TriacRule : public switched_test::RuleHarness<Triac>
{
protected:
    TriacRule() : RuleHarness(switched_test::stage("Triac", "12", "470", "0")) {}

    // The mid node sets the main current through the main resistor (1 MOhm
    // off, 0.01 Ohm on), the gate voltage the gate current through 100 Ohm;
    // "-lPin" stands at 1 V, "-rPin" at 0 V. The triac never asks the
    // settle loop for another pass.
    void evaluate(double gate, double mid)
    {
        EXPECT_FALSE(RuleHarness::evaluate({{"-lPin", 1}, {"-rPin", 0}, {"-gPin", gate}}, mid));
    }

    void fire()
    {
        evaluate(2, 0);
        ASSERT_TRUE(device->isOn());
    }
};

struct RuleCase
{
    const char* name;
    bool on;  // the state before
    double gate, mid;
    bool expectOn;
};

void PrintTo(const RuleCase& r, std::ostream* os)
{
    *os << r.name;
}

class TriacRules : public TriacRule, public ::testing::WithParamInterface<RuleCase>
{
};

// Defaults: trigger 10 mA, holding 8.2 mA.
TEST_P(TriacRules, GateFiresMainCurrentHolds)
{
    const RuleCase& r = GetParam();
    if (r.on)
        fire();
    evaluate(r.gate, r.mid);
    EXPECT_EQ(device->isOn(), r.expectOn);
    EXPECT_EQ(device->getMainResistor()->getRes(), r.expectOn ? kOnOhms : 1e6);
}

INSTANTIATE_TEST_SUITE_P(
    Triac, TriacRules,
    ::testing::Values(RuleCase{"PositiveGateFires", false, 1.1, 0, true},
                      RuleCase{"NegativeGateFires", false, -1.1, 0, true},
                      RuleCase{"BelowTheTriggerStaysOffWhateverTheMainCurrent", false, 0.9, 12, false},
                      RuleCase{"HeldAboveTheHoldingCurrent", true, 0, 0.0083 * kOnOhms, true},
                      RuleCase{"HeldAboveTheHoldingCurrentReversed", true, 0, -0.0083 * kOnOhms, true},
                      RuleCase{"OffBelowTheHoldingCurrent", true, 0, 0.0081 * kOnOhms, false},
                      RuleCase{"OffBelowTheHoldingCurrentReversed", true, 0, -0.0081 * kOnOhms, false},
                      RuleCase{"AGateAboveTheTriggerHoldsIt", true, -1.1, 0, true}),
    tarnek_test::named_by(&RuleCase::name));

// Exactly the trigger current does not fire; exactly the holding current
// holds (the settings set to the currents the resistors carry).
TEST_F(TriacRule, TheComparisonsAreStrict)
{
    setVolts({{"-gPin", 1.3}, {"-rPin", 0}}, 0);
    const double gate = device->getGateResistor()->computeCurrent();
    device->setTrigCurr(gate);
    evaluate(1.3, 0);
    EXPECT_FALSE(device->isOn());
    device->setTrigCurr(std::nextafter(gate, -HUGE_VAL));
    evaluate(1.3, 0);
    ASSERT_TRUE(device->isOn());

    setVolts({{"-rPin", 0}}, 0.0777);
    const double main = device->getMainResistor()->computeCurrent();
    device->setHoldCurr(main);
    evaluate(0, 0.0777);
    EXPECT_TRUE(device->isOn());
    device->setHoldCurr(std::nextafter(main, HUGE_VAL));
    evaluate(0, 0.0777);
    EXPECT_FALSE(device->isOn());
}

// As a thyristor in the same circuit: fired by 15.6 mA of gate current,
// held by 24 mA of main current, off at 5.3 mA, off again at 12 V.
TEST(Triac, FiresHoldsAndTurnsOff)
{
    switched_test::expect_gate_steps("Triac", kOnOhms,
                                     {{"12", "0", false},
                                      {"12", "5", true},
                                      {"12", "0", true},
                                      {"3", "0", false},
                                      {"12", "0", false},
                                      {"12", "-5", true}});
}

TEST(Triac, AnUnwiredGateNeverFires)
{
    PartCircuit c(switched_test::stage("Triac", "400", "470"));
    c.start();
    c.windows(3);
    EXPECT_FALSE(c.get<Triac>("X-1")->isOn());
    EXPECT_NEAR(c.volt("X-1-lPin"), blocking(400, 470, 1e6), 2e-3);
}

// A new gate resistance reaches the gate resistor at the next window.
TEST(Triac, GateResistanceDuringARunAppliesAtTheNextWindow)
{
    PartCircuit c(switched_test::stage("Triac", "12", "470", "0"));
    Triac* triac = c.get<Triac>("X-1");
    c.start();
    c.windows(1);
    ASSERT_TRUE(c.set("X-1", "GateRes", "1 k"));
    EXPECT_DOUBLE_EQ(triac->getGateResistor()->getRes(), 100);
    c.windows(1);
    EXPECT_DOUBLE_EQ(triac->getGateResistor()->getRes(), 1000);
}

}  // namespace
