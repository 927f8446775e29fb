// The thyristor's switching rule, evaluated on node voltages set by hand
// (the figure F = IA / HoldCurr + IG / TrigCurr against 1, the 10 mV
// filter, settings of 0), and a thyristor fired, latched and turned off in
// a circuit against the on and off circuits solved exactly.

#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/SCR.h"
#include "components/active/SwitchedTestSupport.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;

// The anode through 470 Ohm from 12 V, the gate through 220 Ohm from its
// rail (set by hand in the rule tests).
class SCRRule : public switched_test::RuleHarness<SCR>
{
protected:
    SCRRule() : RuleHarness(switched_test::stage("SCR", "12", "470", "0")) {}

    // Anode, cathode and gate voltages; the mid node sets the anode current
    // through the anode resistor (1 MOhm off, 0.0105 Ohm on), the gate
    // voltage the gate current through 100 Ohm.
    bool evaluate(double anode, double cathode, double gate, double mid)
    {
        return RuleHarness::evaluate({{"-lPin", anode}, {"-rPin", cathode}, {"-gPin", gate}}, mid);
    }

    void fire()
    {
        evaluate(1, 0, 2, 0);
        ASSERT_TRUE(device->isOn());
    }
};

struct RuleCase
{
    const char* name;
    bool on;  // the state before
    double anode, cathode, gate, mid;
    bool expectOn;
    bool expectPass;  // the converged flag cleared
};

void PrintTo(const RuleCase& r, std::ostream* os)
{
    *os << r.name;
}

class SCRRules : public SCRRule, public ::testing::WithParamInterface<RuleCase>
{
};

constexpr double kOnOhms = 0.0105;

// Defaults: holding 8.2 mA, trigger 10 mA.
TEST_P(SCRRules, TheFigureAboveOneIsOn)
{
    const RuleCase& r = GetParam();
    if (r.on)
        fire();
    EXPECT_EQ(evaluate(r.anode, r.cathode, r.gate, r.mid), r.expectPass);
    EXPECT_EQ(device->isOn(), r.expectOn);
    EXPECT_EQ(device->getAnodeResistor()->getRes(), r.expectOn ? kOnOhms : 1e6);
}

INSTANTIATE_TEST_SUITE_P(SCR, SCRRules,
                         ::testing::Values(
                             // No anode current: F = IG / 10 mA.
                             RuleCase{"ElevenMilliampsOfGateFires", false, 1, 0, 1.1, 0, true, true},
                             RuleCase{"TenMilliampsOfGateIsExactlyOneAndOff", false, 1, 0, 1.0, 0, false, true},
                             // Gate open (at the cathode): F = IA / 8.2 mA.
                             RuleCase{"LatchedAboveTheHoldingCurrent", true, 1, 0, 0, 0.0083 * kOnOhms, true, true},
                             RuleCase{"OffBelowTheHoldingCurrent", true, 1, 0, 0, 0.0081 * kOnOhms, false, true},
                             // 10 mA of anode current (F 1.22) less 3 mA out of the gate (0.3).
                             RuleCase{"ANegativeGateCurrentTurnsItOff", true, 1, 0, -0.3, 0.01 * kOnOhms, false, true},
                             // Anode and gate within 10 mV of the cathode: nothing is evaluated.
                             RuleCase{"ADeEnergisedThyristorStaysOn", true, 0.005, 0, 0.009, 0, true, false},
                             RuleCase{"ADeEnergisedThyristorStaysOff", false, -0.009, 0, 0.005, 5, false, false},
                             // Either voltage at 10 mV passes the filter, and every evaluation
                             // past it asks for another pass, switching or not.
                             RuleCase{"TheGateAloneWakesIt", true, 0, 0, 0.01, 0, false, true},
                             RuleCase{"AnEvaluationThatSwitchesNothingStillAsks", false, 12, 0, 0, 0, false, true}),
                         tarnek_test::named_by(&RuleCase::name));

// A setting of 0 makes F undefined (0 x infinity), which is not above 1.
TEST_F(SCRRule, AZeroHoldingCurrentCountsAsOff)
{
    device->setHoldCurr(0);
    evaluate(1, 0, 2, 0);  // 10 mA of gate current would fire it
    EXPECT_FALSE(device->isOn());
}

// 12 V through 470 Ohm: the gate rail at 5 V (15.6 mA of gate current)
// fires it, it stays latched when the gate returns to 0 V (24 mA of anode
// current), turns off when the anode rail drops to 3 V (5.3 mA) and stays
// off at 12 V again.
TEST(SCR, FiresLatchesAndTurnsOff)
{
    switched_test::expect_gate_steps(
        "SCR", kOnOhms,
        {{"12", "0", false}, {"12", "5", true}, {"12", "0", true}, {"3", "0", false}, {"12", "0", false}});
}

// New trigger and holding currents are evaluated at the next window; a new
// gate resistance waits for the next start.
TEST(SCR, ChangesDuringARun)
{
    PartCircuit c(switched_test::stage("SCR", "12", "470", "5"));
    SCR* scr = c.get<SCR>("X-1");
    c.start();
    c.windows(3);
    ASSERT_TRUE(c.set("Gate", "Voltage", "0"));
    c.windows(3);
    ASSERT_TRUE(scr->isOn());

    ASSERT_TRUE(c.set("X-1", "HoldCurr", "30 mA"));
    EXPECT_TRUE(scr->isOn());
    c.windows(1);
    EXPECT_FALSE(scr->isOn());

    ASSERT_TRUE(c.set("X-1", "GateRes", "1 k"));
    c.windows(2);
    EXPECT_DOUBLE_EQ(scr->getGateResistor()->getRes(), 100);
    c.stop();
    c.start();
    EXPECT_DOUBLE_EQ(scr->getGateResistor()->getRes(), 1000);
}

}  // namespace
