// Which meters an output point calls: only those due there, each at the
// points it names, meters due at one point in meter-list order; a meter is
// asked for its next point only after its own calls (a point costs in
// proportion to the meters due there), and a change it reports takes effect
// at the next output point.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/TestNames.h"

namespace {

// (output point, meter) of every call, in call order.
using CallLog = std::vector<std::pair<std::uint64_t, int>>;

// A meter due at `first` and then every `period` points after its last
// call; a period of 0 is never due. Writes each call into the log.
class ScheduledMeter : public SimMeter
{
public:
    ScheduledMeter(Simulator& sim, int number, std::uint64_t first, std::uint64_t period, CallLog& log)
        : m_sim(sim), m_number(number), m_first(first), m_period(period), m_log(log)
    {
    }
    void sample(std::uint64_t) override
    {
        m_last = m_sim.outputPoints();
        m_log.emplace_back(m_last, m_number);
    }
    std::uint64_t nextDuePoint() override
    {
        ++asked;
        if (m_period == 0)
            return kNeverDue;
        return m_last == 0 ? m_first : m_last + m_period;
    }
    MeterDataMap getData() override { return {}; }

    void reschedule(std::uint64_t first, std::uint64_t period)
    {
        m_first = first;
        m_period = period;
        m_last = 0;
    }

    int asked = 0;

private:
    Simulator& m_sim;
    const int m_number;
    std::uint64_t m_first;
    std::uint64_t m_period;
    std::uint64_t m_last = 0;
    CallLog& m_log;
};

struct Due
{
    std::uint64_t first;
    std::uint64_t period;
};

struct ScheduleCase
{
    const char* name;
    std::vector<Due> meters;  // in meter-list order, numbered from 0
    CallLog calls;            // over output points 1 to 6
};

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeterSchedule : public KernelTest, public ::testing::WithParamInterface<ScheduleCase>
{
protected:
    // Windows until the output points reach `points`.
    void runPoints(std::uint64_t points)
    {
        for (int i = 0; i < 1000 && sim->outputPoints() < points; ++i)
            sim->runCircuit();
        ASSERT_EQ(sim->outputPoints(), points);
    }
};

TEST_P(MeterSchedule, AnOutputPointCallsOnlyTheMetersDueThere)
{
    CallLog log;
    std::vector<std::unique_ptr<ScheduledMeter>> meters;
    for (const Due& due : GetParam().meters) {
        meters.push_back(
            std::make_unique<ScheduledMeter>(*sim, static_cast<int>(meters.size()), due.first, due.period, log));
        sim->addMeter(meters.back().get());
    }
    start();
    runPoints(6);
    EXPECT_EQ(log, GetParam().calls);
    // Once when the schedule was made, then once after each call.
    for (int i = 0; i < static_cast<int>(meters.size()); ++i) {
        const auto calls = std::count_if(log.begin(), log.end(), [&](const auto& call) { return call.second == i; });
        EXPECT_EQ(meters[static_cast<std::size_t>(i)]->asked, 1 + calls) << "meter " << i;
    }
    for (const auto& meter : meters)
        sim->removeMeter(meter.get());
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, MeterSchedule,
    ::testing::Values(ScheduleCase{"EveryPoint", {{1, 1}}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
                      ScheduleCase{"EveryThirdFromTheThird", {{3, 3}}, {{3, 0}, {6, 0}}},
                      ScheduleCase{"NeverDue", {{1, 0}}, {}},
                      // A point already past when the schedule is made: the next one.
                      ScheduleCase{"FirstPointAlreadyPast", {{0, 4}}, {{1, 0}, {5, 0}}},
                      // Meters due at one point come in meter-list order,
                      // whichever was due longer.
                      ScheduleCase{
                          "SharedPointsInListOrder",
                          {{2, 2}, {1, 1}, {1, 0}, {3, 3}},
                          {{1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {4, 0}, {4, 1}, {5, 1}, {6, 0}, {6, 1}, {6, 3}}}),
    tarnek_test::named_by(&ScheduleCase::name));

// A meter due far ahead that reports a change between two output points is
// asked again, and called, from the next one on.
TEST_F(MeterSchedule, AReportedChangeTakesEffectAtTheNextOutputPoint)
{
    CallLog log;
    ScheduledMeter meter(*sim, 0, 100, 100, log);
    sim->addMeter(&meter);
    start();
    runPoints(2);
    meter.reschedule(3, 1);
    sim->meterChanged();
    runPoints(5);
    EXPECT_EQ(log, (CallLog{{3, 0}, {4, 0}, {5, 0}}));
    sim->removeMeter(&meter);
}

// A meter taken out of the list between two output points is not called
// from the next one on (it may be gone); the others keep their points.
TEST_F(MeterSchedule, ARemovedMeterIsNotCalledAgain)
{
    CallLog log;
    ScheduledMeter removed(*sim, 0, 1, 1, log);
    ScheduledMeter kept(*sim, 1, 1, 1, log);
    sim->addMeter(&removed);
    sim->addMeter(&kept);
    start();
    runPoints(2);
    sim->removeMeter(&removed);
    runPoints(4);
    EXPECT_EQ(log, (CallLog{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {4, 1}}));
    sim->removeMeter(&kept);
}

}  // namespace
