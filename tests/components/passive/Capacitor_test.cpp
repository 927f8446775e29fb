// The capacitors: properties, the backward-Euler companion stamped at the
// start of a run, value changes during a run, the electrolytic's polarity
// watch, and the RC charging curve against its closed form.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Capacitor.h"
#include "components/passive/elCapacitor.h"
#include "kernel/eNode.h"
#include "properties/comProperty.h"

namespace {

using namespace part_test;

class CapacitorKinds : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CapacitorKinds, NewCapacitorReadsBackItsDefaults)
{
    const std::string type = GetParam();
    PartCircuit c(item(type, "C-1"));
    CapacitorBase* capacitor = c.get<CapacitorBase>("C-1");
    ASSERT_NE(capacitor, nullptr);
    EXPECT_EQ(capacitor->getItemType(), type);
    EXPECT_DOUBLE_EQ(c.value("C-1", "Capacitance"), 1e-5);
    EXPECT_DOUBLE_EQ(capacitor->getCapacitance(), 1e-5);
    EXPECT_DOUBLE_EQ(c.value("C-1", "Resistance"), 1e-6);
    EXPECT_DOUBLE_EQ(c.value("C-1", "InitVolt"), 0.0);
    EXPECT_EQ(capacitor->getProperty("InitVolt")->getCaption(), "Initial Voltage");
}

// A value set during a run reaches the matrix at the start of the next step
// window, not in the setter.
TEST_P(CapacitorKinds, NewCapacitanceTakesEffectAtTheNextWindow)
{
    const std::string type = GetParam();
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item(type, "C-1") + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "C-1-lPin") + wire("C-1-rPin", "Ground-1-Gnd"));
    CapacitorBase* capacitor = c.get<CapacitorBase>("C-1");
    c.start();
    c.windows(2);
    EXPECT_DOUBLE_EQ(capacitor->getAdmit(), 10.0);  // C / step = 1e-5 F / 1 us

    ASSERT_TRUE(c.set("C-1", "Capacitance", "2e-5"));
    EXPECT_DOUBLE_EQ(capacitor->getAdmit(), 10.0);
    c.windows(1);
    EXPECT_DOUBLE_EQ(capacitor->getAdmit(), 20.0);
}

INSTANTIATE_TEST_SUITE_P(Types, CapacitorKinds, ::testing::Values("Capacitor", "elCapacitor"),
                         tarnek_test::named_by_value());

struct StampCase
{
    const char* capacitance;
    const char* initVolt;
    double admittance;  // S
    double current;     // A, into the left pin's node
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << "Capacitance \"" << c.capacitance << "\", InitVolt \"" << c.initVolt << "\"";
}

class CapacitorStamp : public ::testing::TestWithParam<StampCase>
{
};

// At the start the companion is G = C / step with the current G x InitVolt
// into the left pin's node and out of the mid node. The left pin leads to
// ground through 1 kOhm, which adds no current entry of its own.
TEST_P(CapacitorStamp, CompanionAtTheStartOfARun)
{
    const StampCase& s = GetParam();
    PartCircuit c(item("Capacitor", "C-1", {{"Capacitance", s.capacitance}, {"InitVolt", s.initVolt}})
                  + item("Resistor", "R-1", {{"Resistance", "1000"}}) + item("Ground", "G-1") + item("Ground", "G-2")
                  + wire("C-1-lPin", "R-1-lPin") + wire("R-1-rPin", "G-1-Gnd") + wire("C-1-rPin", "G-2-Gnd"));
    Capacitor* capacitor = c.get<Capacitor>("C-1");
    c.start();
    EXPECT_DOUBLE_EQ(capacitor->getAdmit(), s.admittance);
    c.sim()->rewriteChangedNodes();  // writes the stamped rows
    EXPECT_DOUBLE_EQ(c.node("C-1-lPin")->getTotalCurrent(), s.current);
    EXPECT_DOUBLE_EQ(capacitor->getMidNode()->getTotalCurrent(), -s.current);
}

INSTANTIATE_TEST_SUITE_P(Capacitor, CapacitorStamp,
                         ::testing::Values(StampCase{"1e-5", "0", 10.0, 0.0},   // no charge, no current
                                           StampCase{"1e-5", "5", 10.0, 50.0},  // starts charged to 5 V
                                           StampCase{"2e-6", "-3", 2.0, -6.0},
                                           StampCase{"0", "5", 0.0, 0.0},        // open companion
                                           StampCase{"-1e-6", "0", 1e12, 0.0}),  // resistance floor
                         tarnek_test::named_by([](const StampCase& c) {
                             return tarnek_test::test_name(c.capacitance, "F", c.initVolt, "V");
                         }));

// A capacitor with an initial voltage starts charged: alone with a 1 kOhm
// load it holds about that voltage after the first window, which solves
// twice (at its start and after the clock step at its end).
TEST(Capacitor, InitialVoltageChargesItAtTheStart)
{
    PartCircuit c(item("Capacitor", "C-1", {{"Capacitance", "1e-5"}, {"InitVolt", "5"}})
                  + item("Resistor", "R-1", {{"Resistance", "1000"}}) + item("Ground", "G-1") + item("Ground", "G-2")
                  + wire("C-1-lPin", "R-1-lPin") + wire("R-1-rPin", "G-1-Gnd") + wire("C-1-rPin", "G-2-Gnd"));
    c.start();
    c.windows(1);
    // Two backward-Euler steps of the 10 ms RC discharge, each by
    // G / (G + 1 mS) with G = 10 S.
    EXPECT_NEAR(c.volt("C-1-lPin"), 5.0 * std::pow(10.0 / (10.0 + 1e-3), 2), 1e-6);
    EXPECT_DOUBLE_EQ(c.value("C-1", "InitVolt"), 5.0);
}

struct PolarityCase
{
    const char* railVolts;
    bool damaged;
};

void PrintTo(const PolarityCase& c, std::ostream* os)
{
    *os << "rail \"" << c.railVolts << "\" V";
}

class ElectrolyticPolarity : public ::testing::TestWithParam<PolarityCase>
{
};

// The left pin below the mid node by more than 1 uV marks the part damaged
// at the next step window; every initialise clears it again.
TEST_P(ElectrolyticPolarity, ReverseBiasSetsTheDamageFlag)
{
    const PolarityCase& p = GetParam();
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", p.railVolts}}) + item("elCapacitor", "C-1")
                  + item("Ground", "Ground-1") + wire("Rail-1-outnod", "C-1-lPin") + wire("C-1-rPin", "Ground-1-Gnd"));
    elCapacitor* capacitor = c.get<elCapacitor>("C-1");
    c.start();
    c.windows(5);
    EXPECT_EQ(capacitor->crashed.load(), p.damaged);
    c.stop();
    EXPECT_FALSE(capacitor->crashed.load());
}

INSTANTIATE_TEST_SUITE_P(elCapacitor, ElectrolyticPolarity,
                         ::testing::Values(PolarityCase{"-2", true}, PolarityCase{"-1e-5", true},
                                           PolarityCase{"-1e-7", false}, PolarityCase{"0", false},
                                           PolarityCase{"3", false}),
                         tarnek_test::named_by(&PolarityCase::railVolts));

// 5 V through 1 kOhm into 1 uF with a 10 us reactive step (tau = 100 steps).
// The first solve of the run already takes a step from the initial state,
// so after n windows the voltage has taken n + 1 backward-Euler steps:
// V = 5 (1 - 1.01^-(n+1)). The exact curve, 5 (1 - e^(-t/tau)), is within
// the step error of it.
TEST(Capacitor, ChargesAlongTheBackwardEulerCurve)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1 k"}})
                      + item("Capacitor", "C-1", {{"Capacitance", "1e-6"}}) + item("Ground", "Ground-1")
                      + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "C-1-lPin")
                      + wire("C-1-rPin", "Ground-1-Gnd"),
                  "reaStep=\"10000000\"");
    c.start();
    double previous = 0;
    for (int n = 1; n <= 500; ++n) {
        c.windows(1);
        const double v = c.volt("C-1-lPin");
        ASSERT_GE(v, previous) << "window " << n;
        previous = v;
        if (n == 100) {
            EXPECT_NEAR(v, 5.0 * (1.0 - std::pow(1.01, -101)), 1e-6);
            EXPECT_NEAR(v, 3.17, 0.005);
            EXPECT_NEAR(v, 5.0 * (1.0 - std::exp(-1.0)), 0.01);
        }
    }
    EXPECT_NEAR(previous, 5.0 * (1.0 - std::pow(1.01, -501)), 1e-6);
    EXPECT_GE(previous, 4.95);
}

}  // namespace
