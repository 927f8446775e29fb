// Resistive and reactive elements: resistance limits, safe setters around a
// run, the companion model of capacitors and inductors, and the classic
// backward-Euler RC and RL responses.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "SemiDoubles.h"
#include "common/TestNames.h"
#include "kernel/eResistor.h"

namespace {

struct ResistanceCase
{
    double resistance;
    double admittance;
};

void PrintTo(const ResistanceCase& c, std::ostream* os)
{
    *os << c.resistance << " ohm";
}

class SetResTest : public KernelTest, public ::testing::WithParamInterface<ResistanceCase>
{
};

TEST_P(SetResTest, ResistanceBelowOnePicoOhmCountsAsOnePicoOhm)
{
    eResistor r("R1");
    r.setRes(GetParam().resistance);
    EXPECT_DOUBLE_EQ(r.getAdmit(), GetParam().admittance);
    EXPECT_DOUBLE_EQ(r.getRes(), 1 / GetParam().admittance);
}

INSTANTIATE_TEST_SUITE_P(Values, SetResTest,
                         ::testing::Values(ResistanceCase{1000, 1e-3}, ResistanceCase{0, 1e12},
                                           ResistanceCase{-5, 1e12}, ResistanceCase{1e-13, 1e12},
                                           ResistanceCase{1e-12, 1e12}, ResistanceCase{2.5e6, 4e-7}),
                         tarnek_test::named_by(&ResistanceCase::resistance));

TEST_F(KernelTest, ResistorWithAnOpenPinStampsNothingAndCarriesNoCurrent)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    circuit.terminal("X-0", "a");
    ePin open("R1-1", 1);
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, &open);
    start();
    sim->runCircuit();
    EXPECT_EQ(a->getNode()->getTotalAdmit(), 0);
    EXPECT_EQ(r.computeCurrent(), 0);
}

TEST_F(KernelTest, ResistorCurrentFollowsTheVoltageAcrossIt)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("g"));
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 2e-3);
    r.setRes(1000);
    start();
    sim->runCircuit();
    EXPECT_DOUBLE_EQ(a->getNode()->getVolt(), 2.0);
    EXPECT_DOUBLE_EQ(r.computeCurrent(), 2e-3);
}

// A change made while the host holds the run paused must leave it paused; a
// change on a running run pauses it around the change and resumes it.
TEST_F(KernelTest, SetResSafeResumesOnlyARunItPaused)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("g"));
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 1e-3);
    start();

    r.setResSafe(2000);
    EXPECT_EQ(sim->simState(), Simulator::kRunning);

    ASSERT_TRUE(sim->pauseSim());
    r.setResSafe(500);
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    EXPECT_DOUBLE_EQ(r.getRes(), 500);

    sim->resumeSim();
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    sim->runCircuit();
    EXPECT_DOUBLE_EQ(a->getNode()->getVolt(), 0.5);
}

// An initial voltage becomes a companion current of initVolt x admit at the
// start; with none, no current is stamped.
TEST_F(KernelTest, CapacitorStampsItsInitialVoltageAsACompanionCurrent)
{
    for (double initial : {0.0, 3.0}) {
        TestPin* a = circuit.terminal("C" + std::to_string(initial) + "-0", "a" + std::to_string(initial));
        circuit.terminal("X" + std::to_string(initial), "a" + std::to_string(initial));
        TestCapacitor c("C1", 1e-6);
        c.setEpin(0, a);
        c.setEpin(1, groundPin("g"));
        c.setInitVolt(initial);
        start();
        EXPECT_DOUBLE_EQ(c.stepSeconds(), 1e-6);  // default reactive step 1 us
        EXPECT_DOUBLE_EQ(c.getAdmit(), 1.0);      // C / step
        EXPECT_DOUBLE_EQ(c.companionCurrent(), initial * 1.0);
        sim->runCircuit();
        // Alone with its companion the capacitor holds its voltage.
        EXPECT_DOUBLE_EQ(a->getNode()->getVolt(), initial);
        EXPECT_DOUBLE_EQ(a->getNode()->getTotalCurrent(), initial);
        sim->stopSim();
    }
}

TEST_F(KernelTest, ReactiveWithoutCompanionActsAsOnePicoOhm)
{
    TestPin* a = circuit.terminal("X1-0", "a");
    circuit.terminal("X2-0", "a");
    eReactive x("X1");
    x.setEpin(0, a);
    x.setEpin(1, groundPin("g"));
    start();
    EXPECT_DOUBLE_EQ(x.getAdmit(), 1e12);
    EXPECT_EQ(a->getNode()->getTotalCurrent(), 0);
}

TEST_F(KernelTest, InitialCurrentIsStoredWithTheOppositeSign)
{
    TestInductor l("L1", 1e-3);
    l.setInitCurrent(0.25);
    EXPECT_DOUBLE_EQ(l.getInitCurrent(), 0.25);
}

// When the voltage across is exactly the one of the previous step, no new
// companion current is computed or stamped.
TEST_F(KernelTest, UnchangedVoltageStampsNoNewCompanionCurrent)
{
    TestPin* a = circuit.terminal("C1-0", "a");
    TestPin* b = circuit.terminal("L1-0", "b");
    circuit.terminal("X1", "a");
    circuit.terminal("X2", "b");
    TestCapacitor c("C1", 1e-6);
    c.setEpin(0, a);
    c.setEpin(1, groundPin("g1"));
    TestInductor l("L1", 1e-3);
    l.setEpin(0, b);
    l.setEpin(1, groundPin("g2"));
    start();
    sim->runCircuit();
    const int capacitorCalls = c.stepCurrentCalls;
    const int inductorCalls = l.stepCurrentCalls;

    c.runEvent();
    l.runEvent();
    EXPECT_EQ(c.stepCurrentCalls, capacitorCalls);
    EXPECT_EQ(l.stepCurrentCalls, inductorCalls);
    EXPECT_FALSE(a->getNode()->isQueued());
    EXPECT_FALSE(b->getNode()->isQueued());

    a->getNode()->setVolt(1.0);
    c.runEvent();
    EXPECT_EQ(c.stepCurrentCalls, capacitorCalls + 1);
    EXPECT_TRUE(a->getNode()->isQueued());
}

// 5 V through 1 kOhm charging 1 uF, 10 us steps (a 5 mA Norton source).
// The first solve of the run already takes one step from the initial state,
// so after 100 clock steps the voltage has taken 101 backward-Euler steps:
// V = 5 (1 - 1.01^-101) = 3.1697 V (the exact curve gives 5 (1 - e^-1) =
// 3.1606 V at 1 ms).
TEST_F(KernelTest, BackwardEulerRcChargesTo317VoltsAfter100Steps)
{
    TestPin* a = circuit.terminal("V1-0", "a");
    TheveninSource source("V1", a, &ground, 5.0, 1000);
    TestCapacitor c("C1", 1e-6);
    c.setEpin(0, circuit.terminal("C1-0", "a"));
    c.setEpin(1, groundPin("gc"));
    sim->getClock().setPeriod(10000000);  // 10 us
    start();

    const std::uint64_t step = 10000000;
    eNode* node = a->getNode();
    for (int n = 1; n <= 100; ++n) {
        sim->runCircuit();
        ASSERT_EQ(sim->getSimTime(), 1 + n * step);
    }
    // The clock's 100th event ran at the end of the 100th window; its solve
    // is the 101st.
    const double expected = 5.0 * (1.0 - std::pow(1.01, -101));
    EXPECT_NEAR(node->getVolt(), expected, 1e-9);
    EXPECT_NEAR(node->getVolt(), 3.17, 0.005);
    EXPECT_NEAR(node->getVolt(), 5.0 * (1.0 - std::exp(-1.0)), 0.01);
}

// 5 mA Norton source (1 kOhm) into 10 mH to ground, 1 us steps. Backward
// Euler: the part of the source current not yet in the inductor shrinks by
// r = Gs / (Gs + h/L) per step; after k solves V = Is r^(k-1) / (Gs + h/L).
// Each batch of one window solves at its start and after the clock event at
// its end, so after m batches m + 1 solves have run.
TEST_F(KernelTest, BackwardEulerRlCurrentRisesGeometrically)
{
    TestPin* a = circuit.terminal("V1-0", "a");
    TheveninSource source("V1", a, &ground, 5.0, 1000);
    TestInductor l("L1", 10e-3);
    l.setEpin(0, circuit.terminal("L1-0", "a"));
    l.setEpin(1, groundPin("gl"));
    start();  // default step 1 us

    const double gs = 1e-3;
    const double gl = 1e-6 / 10e-3;
    const double ratio = gs / (gs + gl);
    for (int batches = 1; batches <= 30; ++batches) {
        sim->runCircuit();
        const double expected = 5e-3 * std::pow(ratio, batches) / (gs + gl);
        ASSERT_NEAR(a->getNode()->getVolt(), expected, 1e-12) << "after batch " << batches;
    }
    // The inductor current is minus the companion current it injects.
    const double current = -l.companionCurrent();
    EXPECT_NEAR(current, 5e-3 * (1.0 - std::pow(ratio, 30)), 1e-12);
}

}  // namespace
