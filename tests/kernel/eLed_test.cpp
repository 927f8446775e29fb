// The LED element: the two-state diode evaluation, its operating point in a
// solved circuit, the averaged brightness with its half-step windows, and the
// setters that the LED components use.

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "kernel/eLed.h"

namespace {

constexpr double kOnAdmit = 1 / 0.6;

// Opens the fields the tests arrange or inspect directly.
class LedUnderTest : public eLed
{
public:
    using eLed::brightness;
    using eLed::charge;
    using eLed::elapsed;
    using eLed::eLed;
    using eLed::lastIsrc;
};

class LedTest : public KernelTest
{
protected:
    // An LED from the node "a" (anode) to the reference node.
    LedUnderTest& ledOnNetA(const std::string& id = "Led-1")
    {
        led = std::make_unique<LedUnderTest>(id);
        anode = circuit.terminal(id + "-a", "a");
        led->setEpin(0, anode);
        led->setEpin(1, groundPin(id + "-k"));
        return *led;
    }

    // Runs one step window and gives the brightness the way the LED
    // components do: once at the start of every window.
    void feedBrightnessEveryWindow()
    {
        windows.onStep = [this] { led->updateBrightness(); };
        sim->addUpdatable(&windows);
    }

    std::unique_ptr<LedUnderTest> led;
    TestPin* anode = nullptr;
    CountingUpdatable windows;
};

TEST_F(LedTest, NewElementHasTheDefaultDiode)
{
    LedUnderTest& l = ledOnNetA();
    EXPECT_DOUBLE_EQ(l.getThreshold(), 2.4);
    EXPECT_DOUBLE_EQ(l.getRes(), 0.6);
    EXPECT_DOUBLE_EQ(l.getMaxCur(), 0.03);
    EXPECT_DOUBLE_EQ(l.getAdmit(), 1e-9);
    EXPECT_TRUE(l.isSettled());
    EXPECT_EQ(l.getStateText(), "0");
}

struct EvaluationCase
{
    double vd;  // anode minus cathode, V
    bool on;
    double current;  // forward current, A
};

void PrintTo(const EvaluationCase& c, std::ostream* os)
{
    *os << std::setprecision(15) << c.vd << " V";
}

class LedEvaluationTest : public LedTest, public ::testing::WithParamInterface<EvaluationCase>
{
};

// One evaluation from the off state at a forced voltage: on at or above the
// threshold (within 1e-12 V) with 1/0.6 S and a 4 A source, off below it.
TEST_P(LedEvaluationTest, SwitchesAtTheThreshold)
{
    const EvaluationCase c = GetParam();
    LedUnderTest& l = ledOnNetA();
    circuit.terminal("X-a", "a");
    start();
    anode->getNode()->setVolt(c.vd);
    sim->setConverged(true);

    l.voltChanged();

    EXPECT_DOUBLE_EQ(l.getVoltage(), c.vd);
    EXPECT_DOUBLE_EQ(l.getAdmit(), c.on ? kOnAdmit : 1e-9);
    EXPECT_DOUBLE_EQ(l.lastIsrc, c.on ? 2.4 * kOnAdmit : 0.0);
    EXPECT_NEAR(l.getForwardCurrent(), c.current, 1e-12);
    // Switching on is a change of state: not settled, and the step must
    // iterate again. Staying off is settled.
    EXPECT_EQ(l.isSettled(), !c.on);
    EXPECT_EQ(sim->isConverged(), !c.on);
}

INSTANTIATE_TEST_SUITE_P(Voltages, LedEvaluationTest,
                         ::testing::Values(EvaluationCase{2.43, true, 0.05}, EvaluationCase{2.4, true, 0.0},
                                           EvaluationCase{2.4 - 5e-13, true, 0.0},
                                           EvaluationCase{2.4 - 2e-12, false, 0.0}, EvaluationCase{0.0, false, 0.0},
                                           EvaluationCase{-5.0, false, 0.0}),
                         tarnek_test::named_by(&EvaluationCase::vd));

TEST_F(LedTest, SwitchClearsConvergedOnceThenTheSameStateSettlesAndIntegrates)
{
    LedUnderTest& l = ledOnNetA();
    circuit.terminal("X-a", "a");
    start();
    anode->getNode()->setVolt(3.0);

    sim->setConverged(true);
    l.voltChanged();
    EXPECT_FALSE(l.isSettled());
    EXPECT_FALSE(sim->isConverged());
    EXPECT_EQ(l.elapsed, 0.0);  // no integration on a switch

    sim->setConverged(true);
    l.voltChanged();
    EXPECT_TRUE(l.isSettled());
    EXPECT_TRUE(sim->isConverged());
    EXPECT_EQ(l.elapsed, static_cast<double>(sim->getSimTime()));  // integrated from 0 to now
}

// The stamps in a solved circuit: a current source into the anode sees the
// on-state diode, V = 2.4 V + I x 0.6 ohm, and the LED carries all of I.
TEST_F(LedTest, SolvedOperatingPointIsThresholdPlusSeriesDrop)
{
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 0.05);
    start();
    sim->runCircuit();
    sim->runCircuit();
    EXPECT_NEAR(anode->getNode()->getVolt(), 2.43, 1e-9);
    EXPECT_NEAR(l.getForwardCurrent(), 0.05, 1e-9);
    EXPECT_TRUE(l.isSettled());
}

TEST_F(LedTest, ReverseBiasedLedStaysOffAndCollectsNoCharge)
{
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), -1e-3);
    feedBrightnessEveryWindow();
    start();
    for (int i = 0; i < 5; ++i)
        sim->runCircuit();
    EXPECT_NEAR(anode->getNode()->getVolt(), -1e-3 / 1e-9, 1e-3);
    EXPECT_DOUBLE_EQ(l.getAdmit(), 1e-9);
    EXPECT_EQ(l.getForwardCurrent(), 0.0);
    EXPECT_EQ(l.charge, 0.0);
    EXPECT_EQ(l.getAvgCurrent(), 0.0);
    EXPECT_EQ(l.getStateText(), "0");
}

struct BrightnessCase
{
    double currentOverMax;
    std::uint32_t brightness;
};

void PrintTo(const BrightnessCase& c, std::ostream* os)
{
    *os << c.currentOverMax << " of the maximum current";
}

class LedBrightnessTest : public LedTest, public ::testing::WithParamInterface<BrightnessCase>
{
};

// Brightness = trunc(255 x sqrt(average / maximum)). The reactive step is a
// power of two so that a window's average of a steady current is exact.
TEST_P(LedBrightnessTest, FollowsTheSquareRootOfTheAverageCurrent)
{
    const BrightnessCase c = GetParam();
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 0.02);
    sim->getClock().setPeriod(std::uint64_t{1} << 20);
    feedBrightnessEveryWindow();
    start();
    for (int i = 0; i < 3; ++i)
        sim->runCircuit();
    const double steady = l.getForwardCurrent();
    ASSERT_NEAR(steady, 0.02, 1e-9);

    l.setMaxCur(steady / c.currentOverMax);
    sim->runCircuit();
    sim->runCircuit();
    EXPECT_EQ(l.getAvgCurrent(), steady);
    EXPECT_EQ(l.getBrightness(), c.brightness);
    EXPECT_EQ(l.getStateText(), std::to_string(c.brightness));
}

INSTANTIATE_TEST_SUITE_P(Ratios, LedBrightnessTest,
                         ::testing::Values(BrightnessCase{1.0, 255},   // full
                                           BrightnessCase{0.25, 127},  // 127.5 truncated
                                           BrightnessCase{2.0, 360}),  // overdriven: not limited
                         tarnek_test::named_by(&BrightnessCase::currentOverMax));

// A window closes only once more than half a reactive step has passed.
TEST_F(LedTest, WindowOfExactlyHalfAStepStaysOpen)
{
    constexpr std::uint64_t kStep = 1000000;
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 0.02);
    const std::uint64_t delays[] = {kStep, kStep / 2, 1};
    std::vector<double> averages;
    EventProbe driver("driver", nullptr);
    driver.onEvent = [&](EventProbe& self) {
        l.updateBrightness();
        averages.push_back(l.getAvgCurrent());
        if (self.runs < 3)
            sim->addEvent(delays[self.runs], &self);
    };
    start();
    sim->addEvent(delays[0], &driver);
    for (int i = 0; i < 4; ++i)
        sim->runCircuit();

    ASSERT_EQ(averages.size(), 3u);
    EXPECT_GT(averages[0], 0.0);            // first window closed
    EXPECT_EQ(averages[1], averages[0]);    // exactly S/2 later: still open
    EXPECT_NEAR(averages[2], 0.02, 1e-12);  // S/2 + 1 ps: closed
    EXPECT_NE(averages[2], averages[0]);
}

TEST_F(LedTest, StoppedSimulationReportsZero)
{
    LedUnderTest& l = ledOnNetA();
    l.brightness = 200;
    l.charge = 5;
    l.elapsed = 7;
    ASSERT_EQ(sim->simState(), Simulator::kStopped);
    l.updateBrightness();
    EXPECT_EQ(l.getBrightness(), 0u);
    EXPECT_EQ(l.charge, 0.0);
    EXPECT_EQ(l.elapsed, 0.0);
    EXPECT_EQ(l.getStateText(), "0");
}

// Paused during a run started with the start flag, the brightness follows
// the instantaneous current and the averaging window keeps running; without
// the flag the window rule holds.
TEST_F(LedTest, PausedWithStartFlagShowsTheInstantaneousCurrent)
{
    for (bool startFlag : {true, false}) {
        const std::string tag = startFlag ? "f" : "n";
        LedUnderTest& l = ledOnNetA("Led-" + tag);
        CurrentSource source("I1-" + tag, circuit.terminal("I1-" + tag, "a"), 0.0075);
        sim->startSim(startFlag);
        sim->runCircuit();
        sim->runCircuit();
        ASSERT_TRUE(sim->pauseSim());
        l.updateBrightness();
        // 0.0075 A / 0.03 A = 1/4: 127 either way.
        EXPECT_EQ(l.getBrightness(), 127u) << "start flag " << startFlag;
        if (startFlag) {
            EXPECT_EQ(l.getAvgCurrent(), 0.0);
            EXPECT_GT(l.elapsed, 0.0);
        } else {
            // The window also holds the first picosecond of the run, before
            // the LED conducted: 2 us of 0.0075 A over 2 us + 1 ps.
            EXPECT_NEAR(l.getAvgCurrent(), 0.0075 * 2e6 / (2e6 + 1), 1e-12);
            EXPECT_EQ(l.elapsed, 0.0);
        }
        sim->stopSim();
    }
}

TEST_F(LedTest, ZeroSeriesResistanceBecomesAPointOneOhm)
{
    struct Case
    {
        double given, stored;
    };
    for (Case c : {Case{0, 0.1}, Case{2.5, 2.5}, Case{0.6, 0.6}}) {
        LedUnderTest& l = ledOnNetA("Led-" + std::to_string(c.given));
        l.setRes(c.given);
        EXPECT_DOUBLE_EQ(l.getRes(), c.stored) << c.given;
    }
}

// The series resistance is set around a pause, which must never resume a
// run the host holds paused.
TEST_F(LedTest, SetResKeepsAHostPauseAndReEvaluatesAtOnce)
{
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 0.05);
    start();
    sim->runCircuit();
    sim->runCircuit();

    l.setRes(1.0);
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    EXPECT_DOUBLE_EQ(l.getAdmit(), 1.0);

    ASSERT_TRUE(sim->pauseSim());
    l.setRes(2.0);
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    EXPECT_DOUBLE_EQ(l.getAdmit(), 0.5);
    sim->resumeSim();
    sim->runCircuit();
    sim->runCircuit();
    EXPECT_NEAR(anode->getNode()->getVolt(), 2.4 + 0.05 * 2.0, 1e-9);
}

TEST_F(LedTest, MaximumCurrentOfZeroOrLessIsRefused)
{
    const std::pair<double, const char*> refused[] = {
        {0.0, "0"}, {-0.01, "-0.01"}, {std::numeric_limits<double>::quiet_NaN(), "nan"}};
    LedUnderTest& l = ledOnNetA();
    for (const auto& [value, text] : refused) {
        StderrCapture err;
        l.changed = false;
        l.setMaxCur(value);
        EXPECT_DOUBLE_EQ(l.getMaxCur(), 0.03) << value;
        EXPECT_FALSE(l.changed) << value;
        EXPECT_EQ(err.text(), "Error: Led-1 MaxCurrent: \"" + std::string(text) + "\" is not above 0\n");
    }
    l.setMaxCur(0.02);
    EXPECT_DOUBLE_EQ(l.getMaxCur(), 0.02);
    EXPECT_TRUE(l.changed);
}

TEST_F(LedTest, ThresholdSetterStoresAndRaisesChanged)
{
    LedUnderTest& l = ledOnNetA();
    l.setThreshold(1.8);
    EXPECT_DOUBLE_EQ(l.getThreshold(), 1.8);
    EXPECT_TRUE(l.changed);
}

TEST_F(LedTest, InitializeClearsTheAveragesButKeepsTheParameters)
{
    LedUnderTest& l = ledOnNetA();
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 0.05);
    l.setThreshold(2.0);
    l.setRes(1.0);
    l.setMaxCur(0.05);
    feedBrightnessEveryWindow();
    start();
    for (int i = 0; i < 4; ++i)
        sim->runCircuit();
    ASSERT_GT(l.getBrightness(), 0u);
    sim->stopSim();
    EXPECT_EQ(l.getBrightness(), 0u);
    EXPECT_EQ(l.getAvgCurrent(), 0.0);
    EXPECT_EQ(l.getForwardCurrent(), 0.0);
    EXPECT_DOUBLE_EQ(l.getAdmit(), 1e-9);
    EXPECT_TRUE(l.isSettled());
    EXPECT_DOUBLE_EQ(l.getThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(l.getRes(), 1.0);
    EXPECT_DOUBLE_EQ(l.getMaxCur(), 0.05);
}

}  // namespace
