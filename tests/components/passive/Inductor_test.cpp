// The inductor: properties, the companion stamped at the start of a run,
// inductance changes during a run, use as an inner part, integration under
// an exactly constant voltage, and the RL current rise against its closed
// form.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Inductor.h"
#include "kernel/eNode.h"
#include "properties/comProperty.h"

namespace {

using namespace part_test;

TEST(Inductor, NewInductorReadsBackItsDefaults)
{
    PartCircuit c(item("Inductor", "L-1"));
    Inductor* inductor = c.get<Inductor>("L-1");
    ASSERT_NE(inductor, nullptr);
    EXPECT_EQ(inductor->getItemType(), "Inductor");
    EXPECT_DOUBLE_EQ(c.value("L-1", "Inductance"), 1.0);
    EXPECT_DOUBLE_EQ(inductor->getInductance(), 1.0);
    EXPECT_DOUBLE_EQ(c.value("L-1", "Resistance"), 1e-6);
    EXPECT_DOUBLE_EQ(c.value("L-1", "InitVolt"), 0.0);
    EXPECT_EQ(inductor->getProperty("InitVolt")->getCaption(), "Initial Current");
}

// "InitVolt" holds the initial current; the element keeps it with the
// opposite sign, as the companion current it starts from.
TEST(Inductor, InitialCurrentIsKeptNegated)
{
    PartCircuit c(item("Inductor", "L-1", {{"InitVolt", "0.5"}}));
    EXPECT_DOUBLE_EQ(c.value("L-1", "InitVolt"), 0.5);
    EXPECT_DOUBLE_EQ(c.get<Inductor>("L-1")->getInitCurrent(), 0.5);
}

struct StampCase
{
    const char* inductance;
    const char* initCurrent;
    double admittance;  // S
    double current;     // A, stamped into the left pin's node
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << "Inductance \"" << c.inductance << "\", InitCurr \"" << c.initCurrent << "\"";
}

class InductorStamp : public ::testing::TestWithParam<StampCase>
{
};

// At the start the companion is G = step / L with the current -I0 into the
// left pin's node (so I0 flows from the left pin through the inductor). The
// left pin leads to ground through 1 kOhm, which adds no current entry.
TEST_P(InductorStamp, CompanionAtTheStartOfARun)
{
    const StampCase& s = GetParam();
    PartCircuit c(item("Inductor", "L-1", {{"Inductance", s.inductance}, {"InitVolt", s.initCurrent}})
                  + item("Resistor", "R-1", {{"Resistance", "1000"}}) + item("Ground", "G-1") + item("Ground", "G-2")
                  + wire("L-1-lPin", "R-1-lPin") + wire("R-1-rPin", "G-1-Gnd") + wire("L-1-rPin", "G-2-Gnd"));
    Inductor* inductor = c.get<Inductor>("L-1");
    c.start();
    EXPECT_DOUBLE_EQ(inductor->getAdmit(), s.admittance);
    c.sim()->rewriteChangedNodes();  // writes the stamped rows
    EXPECT_DOUBLE_EQ(c.node("L-1-lPin")->getTotalCurrent(), s.current);
    EXPECT_DOUBLE_EQ(inductor->getMidNode()->getTotalCurrent(), -s.current);
}

INSTANTIATE_TEST_SUITE_P(Inductor, InductorStamp,
                         ::testing::Values(StampCase{"1", "0", 1e-6, 0.0}, StampCase{"1", "0.5", 1e-6, -0.5},
                                           StampCase{"0.5", "-1", 2e-6, 1.0},
                                           StampCase{"0", "0", 1e12, 0.0},    // a short
                                           StampCase{"-2", "0", 1e12, 0.0}),  // resistance floor
                         tarnek_test::named_by([](const StampCase& c) {
                             return tarnek_test::test_name(c.inductance, "H", c.initCurrent, "A");
                         }));

TEST(Inductor, NewInductanceTakesEffectAtTheNextWindow)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "1"}}) + item("Resistor", "R-1") + item("Inductor", "L-1")
                  + item("Ground", "Ground-1") + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "L-1-lPin")
                  + wire("L-1-rPin", "Ground-1-Gnd"));
    Inductor* inductor = c.get<Inductor>("L-1");
    c.start();
    c.windows(2);
    EXPECT_DOUBLE_EQ(inductor->getAdmit(), 1e-6);

    ASSERT_TRUE(c.set("L-1", "Inductance", "2"));
    EXPECT_DOUBLE_EQ(inductor->getAdmit(), 1e-6);
    c.windows(1);
    EXPECT_DOUBLE_EQ(inductor->getAdmit(), 5e-7);
}

// Another component (a relay's coil) builds an inductor of its own and sets
// it without the properties; the properties read the same values.
TEST(Inductor, InnerPartTakesValueAndResistanceDirectly)
{
    PartCircuit c("");
    Inductor coil("Inductor", "Relay-1-coil");
    coil.setValue(0.1);
    coil.setResistance(100);
    EXPECT_DOUBLE_EQ(coil.getInductance(), 0.1);
    EXPECT_DOUBLE_EQ(coil.getResistance(), 100);
    EXPECT_DOUBLE_EQ(coil.getProperty("Inductance")->getValue(), 0.1);
    EXPECT_DOUBLE_EQ(coil.getProperty("Resistance")->getValue(), 100);
}

// Under an exactly constant voltage the current must keep growing by
// (step / L) x V per step. A 100 kH inductor with no series resistance on
// a 1 V rail: each step adds 10 pA, which moves no node voltage by even one
// unit in the last place, so the voltage across is bit-for-bit the same at
// every step. The inductor current is what the companion draws from the
// mid node.
TEST(Inductor, CurrentKeepsGrowingUnderAnUnchangedVoltage)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "1"}})
                  + item("Inductor", "L-1", {{"Inductance", "1e5"}, {"Resistance", "0"}}) + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "L-1-lPin") + wire("L-1-rPin", "Ground-1-Gnd"));
    Inductor* inductor = c.get<Inductor>("L-1");
    c.start();
    c.windows(3);
    const double across = c.volt("L-1-lPin") - inductor->getMidNode()->getVolt();
    for (int n = 4; n <= 50; ++n) {
        c.windows(1);
        ASSERT_EQ(c.volt("L-1-lPin") - inductor->getMidNode()->getVolt(), across) << "window " << n;
    }
    // One clock step at the end of each window: 50 steps of 10 pA.
    EXPECT_NEAR(inductor->getMidNode()->getTotalCurrent(), 50 * 1e-11 * across, 1e-18);
}

// 5 V through 1 kOhm into 10 mH, 1 us steps (tau = L / R = 10 us). Backward
// Euler: i(k) = (V / R)(1 - rho^k) with rho = 1 / (1 + step R / L); the
// first solve of the run is already a step, so after n windows k = n + 1.
// Against the exact rise at t = k steps it stays within the step error
// (step / tau = 10 %: a few percent of the final current at most). The
// resistor's voltage gives the current.
TEST(Inductor, CurrentRisesAlongTheBackwardEulerCurve)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1 k"}})
                  + item("Inductor", "L-1", {{"Inductance", "0.01"}}) + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "L-1-lPin")
                  + wire("L-1-rPin", "Ground-1-Gnd"));
    c.start();
    const double rho = 1.0 / (1.0 + 1e-6 * 1000 / 0.01);
    const double final = 5.0 / 1000;
    for (int n = 1; n <= 60; ++n) {
        c.windows(1);
        const double current = (c.volt("R-1-lPin") - c.volt("R-1-rPin")) / 1000;
        ASSERT_NEAR(current, final * (1 - std::pow(rho, n + 1)), 1e-9) << "window " << n;
        ASSERT_NEAR(current, final * (1 - std::exp(-(n + 1) * 1e-6 * 1000 / 0.01)), 0.05 * final) << "window " << n;
    }
}

}  // namespace
