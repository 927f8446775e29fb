// What the capacitors and the inductor share: the inner series resistor and
// mid node, stamping only when both pins are wired, values pushed by a
// linking component, the series resistance set around a pause, and a
// reactive step refined during a run.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Capacitor.h"
#include "components/passive/Inductor.h"
#include "components/passive/elCapacitor.h"
#include "kernel/CircMatrix.h"
#include "kernel/eNode.h"

namespace {

using namespace part_test;

class ReactiveKinds : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ReactiveKinds, NewPartHasAMicroOhmSeriesResistorFromTheMidNodeToTheRightPin)
{
    const std::string type = GetParam();
    PartCircuit c(item(type, "X-1"));
    Reactive* part = c.get<Reactive>("X-1");
    ASSERT_NE(part, nullptr);
    EXPECT_DOUBLE_EQ(c.value("X-1", "Resistance"), 1e-6);
    eResistor* series = part->getSeriesResistor();
    EXPECT_EQ(series->getId(), "X-1-resistor");
    EXPECT_EQ(series->getEpin(0), part->getEpin(2));
    EXPECT_EQ(series->getEpin(1)->getId(), "X-1-rPin");
    EXPECT_EQ(part->getEpin(0)->getId(), "X-1-lPin");
    EXPECT_EQ(part->getEpin(1)->getId(), "X-1-ePin1");
    EXPECT_EQ(part->getEpin(2)->getId(), "X-1-ePin2");
    EXPECT_EQ(part->eElement::getId(), "X-1");
}

INSTANTIATE_TEST_SUITE_P(Types, ReactiveKinds, ::testing::Values("Capacitor", "elCapacitor", "Inductor"),
                         tarnek_test::named_by_value());

// 5 V rail - capacitor - ground.
std::string railCapacitorGround(const Attributes& capacitor = {})
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Capacitor", "C-1", capacitor) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", "C-1-lPin") + wire("C-1-rPin", "Ground-1-Gnd");
}

TEST(Reactive, EveryStartMakesAFreshMidNodeHoldingBothInnerPins)
{
    PartCircuit c(railCapacitorGround());
    Reactive* part = c.get<Reactive>("C-1");
    for (int run = 0; run < 2; ++run) {
        c.start();
        eNode* mid = part->getMidNode();
        ASSERT_NE(mid, nullptr);
        EXPECT_EQ(mid->getId(), "C-1-mideNode");
        EXPECT_GT(mid->getNumber(), 0) << "the mid node is a node of the run";
        EXPECT_EQ(part->getEpin(1)->getNode(), mid);
        EXPECT_EQ(part->getEpin(2)->getNode(), mid);
        c.windows(3);
        // Charged through the 1 uOhm series resistor: the mid node stays at
        // ground, the left pin at the rail.
        EXPECT_NEAR(mid->getVolt(), 0.0, 1e-6);
        c.stop();
    }
}

struct OpenPinCase
{
    const char* name;
    bool leftWired;
    bool rightWired;
};

void PrintTo(const OpenPinCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReactiveOpenPin : public ::testing::TestWithParam<OpenPinCase>
{
};

// With one pin open the companion stamps nothing, so the rail sees only its
// own conductance; the series resistor stamps only with its right pin wired.
TEST_P(ReactiveOpenPin, StampsNothingForTheElement)
{
    const OpenPinCase& p = GetParam();
    std::string text =
        item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Capacitor", "C-1") + item("Ground", "Ground-1");
    if (p.leftWired)
        text += wire("Rail-1-outnod", "C-1-lPin");
    if (p.rightWired)
        text += wire("C-1-rPin", "Ground-1-Gnd");
    PartCircuit c(text);
    Reactive* part = c.get<Reactive>("C-1");
    c.start();
    c.windows(3);
    eNode* mid = part->getMidNode();
    EXPECT_EQ(part->getEpin(1)->getNode(), mid);
    if (p.leftWired) {
        EXPECT_NEAR(c.volt("C-1-lPin"), 5.0, 1e-9);
    }
    // A stamped companion would charge the mid node toward the rail.
    EXPECT_NEAR(mid->getVolt(), 0.0, 1e-9);
    // The mid node carries the series resistor only when the right pin is
    // on a node.
    EXPECT_EQ(mid->getTotalAdmit() > 0, p.rightWired);
}

INSTANTIATE_TEST_SUITE_P(Reactive, ReactiveOpenPin,
                         ::testing::Values(OpenPinCase{"LeftOpen", false, true}, OpenPinCase{"RightOpen", true, false},
                                           OpenPinCase{"BothOpen", false, false}),
                         tarnek_test::named_by(&OpenPinCase::name));

// A pushed value is read as thousandths of the property value; the
// property keeps its value and a later set applies unscaled.
TEST(Reactive, LinkedValueScalesTheAppliedValueOnly)
{
    PartCircuit c(item("Capacitor", "C-1", {{"Capacitance", "2e-6"}}) + item("Inductor", "L-1", {{"Inductance", "4"}}));
    Capacitor* capacitor = c.get<Capacitor>("C-1");
    Inductor* inductor = c.get<Inductor>("L-1");

    capacitor->setLinkedValue(500, 0);
    inductor->setLinkedValue(250, 3);
    EXPECT_DOUBLE_EQ(capacitor->getCapacitance(), 1e-6);
    EXPECT_DOUBLE_EQ(inductor->getInductance(), 1.0);
    EXPECT_DOUBLE_EQ(c.value("C-1", "Capacitance"), 2e-6);
    EXPECT_DOUBLE_EQ(c.value("L-1", "Inductance"), 4.0);
    EXPECT_TRUE(capacitor->eElement::changed);

    ASSERT_TRUE(c.set("C-1", "Capacitance", "3e-6"));
    EXPECT_DOUBLE_EQ(capacitor->getCapacitance(), 3e-6);
}

struct SeriesCase
{
    const char* text;
    double admittance;
    double readBack;
};

void PrintTo(const SeriesCase& c, std::ostream* os)
{
    *os << "series resistance \"" << c.text << "\"";
}

class SeriesResistance : public ::testing::TestWithParam<SeriesCase>
{
};

TEST_P(SeriesResistance, SetsTheInnerResistorWithTheFloor)
{
    const SeriesCase& s = GetParam();
    PartCircuit c(item("Inductor", "L-1", {{"Resistance", s.text}}));
    Reactive* part = c.get<Reactive>("L-1");
    EXPECT_DOUBLE_EQ(part->getSeriesResistor()->getAdmit(), s.admittance);
    EXPECT_DOUBLE_EQ(c.value("L-1", "Resistance"), s.readBack);
}

INSTANTIATE_TEST_SUITE_P(Reactive, SeriesResistance,
                         ::testing::Values(SeriesCase{"0", 1e12, 1e-12}, SeriesCase{"-3", 1e12, 1e-12},
                                           SeriesCase{"100", 0.01, 100}, SeriesCase{"2.2 k", 1 / 2200.0, 2200}),
                         tarnek_test::named_by(&SeriesCase::text));

// The series resistance is re-stamped inside a pause that must never
// resume a run the host holds paused.
TEST(Reactive, SeriesResistanceDuringARunKeepsTheHostsPause)
{
    PartCircuit c(railCapacitorGround());
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("C-1", "Resistance", "10"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);

    ASSERT_TRUE(c.sim()->pauseSim());
    ASSERT_TRUE(c.set("C-1", "Resistance", "20"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kPaused);
    EXPECT_DOUBLE_EQ(c.value("C-1", "Resistance"), 20);
}

struct RefinedStepCase
{
    const char* name;
    const char* type;  // "Capacitor" (1 uF) or "Inductor" (1 H)
    bool refined;      // a wave generator refines the step after the first window
    int coarseSteps;   // backward-Euler steps of 10 us that 1 ms gives
    int fineSteps;     // and of 2 us
};

void PrintTo(const RefinedStepCase& r, std::ostream* os)
{
    *os << r.name;
}

class RefinedStep : public ::testing::TestWithParam<RefinedStepCase>
{
};

// 5 V through 1 kOhm into the part, tau = 1 ms either way, with 10 us
// reactive steps and an idle wave generator of "Steps" 10. Its "Freq"
// 50000 Hz, set after the first window, divides the step by 5: the
// interval running then ends at 20 us, and from there every step is 2 us.
// The first solve of a run already takes a step, so 1 ms gives 101 steps of
// 10 us unrefined, and 2 of 10 us and 491 of 2 us refined. Each step of h
// shrinks E - V(C) and V(L) by 1 + h / tau. The new step is applied once:
// the matrix is not factored again afterwards.
TEST_P(RefinedStep, ReactivePartsFollowTheBackwardEulerStepsOfTheNewStep)
{
    const RefinedStepCase& r = GetParam();
    const std::string value = r.type == std::string("Capacitor") ? "Capacitance" : "Inductance";
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1 k"}})
                      + item(r.type, "X-1", {{value, value == "Capacitance" ? "1e-6" : "1"}})
                      + item("Ground", "Ground-1") + item("WaveGen", "WaveGen-1", {{"Steps", "10"}})
                      + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "X-1-lPin")
                      + wire("X-1-rPin", "Ground-1-Gnd"),
                  "reaStep=\"10000000\"");
    c.start();
    c.windows(1);
    if (r.refined) {
        ASSERT_TRUE(c.set("WaveGen-1", "Freq", "50000"));
        ASSERT_EQ(c.sim()->getReactiveStep(), 2000000u);
    }
    const std::uint64_t end = 1 + 1000000000;  // 1 ms after the start at 1 ps
    std::uint64_t factors = 0;
    while (c.sim()->getSimTime() < end) {
        c.windows(1);
        if (c.sim()->getSimTime() == 1 + 100000000)  // 100 us
            factors = c.sim()->getMatrix()->getFactorCount();
    }
    ASSERT_EQ(c.sim()->getSimTime(), end);
    EXPECT_EQ(c.sim()->getMatrix()->getFactorCount(), factors);

    const double decay = std::pow(1.01, -r.coarseSteps) * std::pow(1.002, -r.fineSteps);
    const double expected = r.type == std::string("Capacitor") ? 5 * (1 - decay) : 5 * decay;
    EXPECT_NEAR(c.volt("X-1-lPin"), expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Reactive, RefinedStep,
                         ::testing::Values(RefinedStepCase{"RCRefined", "Capacitor", true, 2, 491},
                                           RefinedStepCase{"RLRefined", "Inductor", true, 2, 491},
                                           RefinedStepCase{"RCUnrefined", "Capacitor", false, 101, 0},
                                           RefinedStepCase{"RLUnrefined", "Inductor", false, 101, 0}),
                         tarnek_test::named_by(&RefinedStepCase::name));

}  // namespace
