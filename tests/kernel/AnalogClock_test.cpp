// The reactive clock: its step, divider and the list of reactive elements it
// runs every step.

#include <gtest/gtest.h>
#include <ostream>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/AnalogClock.h"

namespace {

// Appends its own id to the shared log each time the clock runs it, so a test can read both the
// order and the count of runs.
class LoggingReactive : public eReactive
{
public:
    LoggingReactive(const std::string& id, std::vector<std::string>* log) : eReactive(id), log(log) {}
    void runEvent() override { log->push_back(getId()); }
    std::vector<std::string>* log;
};

using AnalogClockTest = KernelTest;

TEST_F(AnalogClockTest, DefaultsToAOneMicrosecondStep)
{
    AnalogClock& clock = sim->getClock();
    EXPECT_EQ(clock.getPeriod(), 1000000u);
    EXPECT_EQ(clock.getStep(), 1000000u);
    EXPECT_EQ(clock.getDivider(), 1u);
    EXPECT_EQ(AnalogClock::self(), &clock);
    EXPECT_EQ(sim->getReactiveStep(), 1000000u);
}

// The first two fields are the inputs; the other three are what the clock must report afterwards.
struct StepCase
{
    std::uint64_t period;
    std::uint64_t divider;
    std::uint64_t period_after;
    std::uint64_t divider_after;
    std::uint64_t step;
};

// Failure messages name a case only by its two inputs.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << "period " << c.period << " ps, divider " << c.divider;
}

class ClockStepTest : public KernelTest, public ::testing::WithParamInterface<StepCase>
{
};

// The step is period / divider rounded down; a host value of 0 can never
// give a zero step (a run would stand still) nor divide by zero.
TEST_P(ClockStepTest, StepIsPeriodOverDividerAndNeverZero)
{
    AnalogClock& clock = sim->getClock();
    clock.setDivider(GetParam().divider);
    clock.setPeriod(GetParam().period);
    EXPECT_EQ(clock.getPeriod(), GetParam().period_after);
    EXPECT_EQ(clock.getDivider(), GetParam().divider_after);
    EXPECT_EQ(clock.getStep(), GetParam().step);
}

// Worked cases: 2000000 / 3 rounds down to 666666. A period of 0 comes back as 1. A divider of 0
// comes back as 1, giving step 1000. For 5 / 10 the quotient 0 is raised to a step of 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ClockStepTest,
    ::testing::Values(StepCase{2000000, 3, 2000000, 3, 666666}, StepCase{1000000, 4, 1000000, 4, 250000},
                      StepCase{10000000, 1, 10000000, 1, 10000000}, StepCase{0, 1, 1, 1, 1},
                      StepCase{1000, 0, 1000, 1, 1000}, StepCase{5, 10, 5, 10, 1}),
    tarnek_test::named_by([](const StepCase& c) { return tarnek_test::test_name(c.period, c.divider); }));

// setDivider recomputes the step at once and leaves changed set until updateStep clears it. stamp
// brings back divider 1 and the full 1000000 step, and sets changed again.
TEST_F(AnalogClockTest, DividerRaisesChangedUntilTheNextUpdateAndStampResetsIt)
{
    AnalogClock& clock = sim->getClock();
    clock.setDivider(4);
    EXPECT_EQ(clock.getStep(), 250000u);
    EXPECT_TRUE(clock.changed);
    clock.updateStep();
    EXPECT_FALSE(clock.changed);

    clock.stamp();
    EXPECT_EQ(clock.getStep(), 1000000u);
    EXPECT_EQ(clock.getDivider(), 1u);
    EXPECT_TRUE(clock.changed);
}

TEST_F(AnalogClockTest, WithoutReactiveElementsARunQueuesNoClockEvent)
{
    start();
    EXPECT_EQ(sim->getClock().getEventTime(), 0u);
    sim->runCircuit();
    EXPECT_EQ(sim->getClock().getEventTime(), 0u);
}

// B was built after A, so it runs first in each step. Each runCircuit adds one B, A pair. After B
// is removed, only A runs.
TEST_F(AnalogClockTest, RunsReactiveElementsNewestFirstEveryStep)
{
    std::vector<std::string> log;
    LoggingReactive a("A", &log);
    LoggingReactive b("B", &log);
    EventProbe notReactive("N", nullptr);
    sim->getClock().removeReactive(&notReactive);  // not registered: no change
    start();
    // The first clock event is queued one whole step, 1000000, after time 1.
    EXPECT_EQ(sim->getClock().getEventTime(), 1 + 1000000u);

    sim->runCircuit();
    sim->runCircuit();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "B", "A"}));

    sim->getClock().removeReactive(&b);
    sim->runCircuit();
    EXPECT_EQ(log.back(), "A");
    EXPECT_EQ(log.size(), 5u);
}

}  // namespace
