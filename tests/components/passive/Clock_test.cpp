// The clock: when it runs, where its edges fall (with the carry that keeps
// the fractions of a picosecond), how host changes restart it, and the
// frequencies that give no period or one beyond range.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/ThreadedRun.h"
#include "components/passive/Clock.h"
#include "components/passive/SourceTrace.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

// A clock loaded with 1 kOhm to ground, its pin recorded by a probe.
std::string loaded_clock(const Attributes& attributes)
{
    // Pin ids join the item id and the pin name, so "Clock-1-outnod" is the clock's output, and
    // each wire must name its two ends exactly that way; the 1 kOhm load gives the output node a
    // voltage the probe can read.
    return item("Clock", "Clock-1", attributes) + item("Resistor", "Resistor-1", {{"Resistance", "1000"}})
           + item("Ground", "Ground-1") + probe("Clock-1", "outnod") + wire("Clock-1-outnod", "Resistor-1-lPin")
           + wire("Resistor-1-rPin", "Ground-1-Gnd");
}

// Starts the circuit with step windows of `windowPs` and runs windows until
// the simulated time reaches `until`.
void run_until(PartCircuit& c, std::uint64_t windowPs, std::uint64_t until)
{
    // The window length is set before start so the first window already has it; the loop checks
    // time only between windows, so the run can end up to one window past `until`.
    c.sim()->getClock().setPeriod(windowPs);
    c.start();
    while (c.sim()->getSimTime() < until)
        c.windows(1);
}

// The names come out in the group's own order, so the comparisons below check the order as well as
// the members.
std::vector<std::string> names(const propGroup& group)
{
    std::vector<std::string> result;
    for (comProperty* p : group.properties)
        result.push_back(p->getName());
    return result;
}

TEST(Clock, HasItsGroupsInOrderWithoutSmall)
{
    PartCircuit c(item("Clock", "Clock-1"));
    Clock* clock = c.get<Clock>("Clock-1");
    ASSERT_NE(clock, nullptr);
    const auto& groups = clock->getPropGroups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].name, "CompBase");
    EXPECT_EQ(groups[1].name, "Hidden");
    EXPECT_EQ(names(groups[1]), std::vector<std::string>{"Out"});
    EXPECT_EQ(groups[2].name, "Hidden1");
    EXPECT_EQ(names(groups[2]), std::vector<std::string>{"Running"});
    EXPECT_EQ(groups[3].name, "Main");
    EXPECT_EQ(names(groups[3]), (std::vector<std::string>{"Voltage", "Freq", "Always_On"}));
    // A name the clock does not have gives nullptr from getProperty.
    EXPECT_EQ(clock->getProperty("Small"), nullptr);

    EXPECT_EQ(c.prop("Clock-1", "Freq"), "1000 Hz");
    EXPECT_EQ(c.prop("Clock-1", "Voltage"), "5 V");
    EXPECT_EQ(c.prop("Clock-1", "Running"), "false");
    EXPECT_EQ(c.prop("Clock-1", "Always_On"), "false");
    EXPECT_EQ(clock->outPin()->getId(), "Clock-1-outnod");
    // Periods are in picoseconds: the default 1000 Hz gives 1e12 / 1000 = 1000000000 ps.
    EXPECT_EQ(clock->getPeriod(), 1000000000u);
}

TEST(Clock, At1000HzStartsLowAndTogglesEveryHalfPeriod)
{
    PartCircuit c(loaded_clock({{"Running", "true"}}));
    PinTrace trace(c, "Clock-1", "outnod");
    run_until(c, 100000000, 4000000001);

    const std::vector<MeterSample> samples = trace.take();
    ASSERT_FALSE(samples.empty());
    // The output starts at 1 ps and reads low.
    EXPECT_EQ(samples.front().time, 1u);
    EXPECT_LT(samples.front().value, 1e-6);
    // Edges fall every half period of 500000000 ps after the start at 1 ps, so eight edges fit up
    // to 4000000001.
    const std::vector<std::uint64_t> expected = {500000001,  1000000001, 1500000001, 2000000001,
                                                 2500000001, 3000000001, 3500000001, 4000000001};
    // 2.5 is halfway between the low 0 V and the high 5 V.
    EXPECT_EQ(edges(samples, 2.5), expected);
    for (const MeterSample& s : samples) {
        // Half periods are counted from 1 ps, and odd ones are high: at 700000001, 700000000 /
        // 500000000 = 1 gives high; at 1200000001 the count is 2, so low. At 500000001 the count
        // is 1, so a sample on an edge already reads the new level.
        const bool high = s.time > 1 && ((s.time - 1) / 500000000) % 2 == 1;
        EXPECT_NEAR(s.value, high ? 5.0 : 0.0, 1e-6) << "at " << s.time;
    }
}

// 1e12 / 3 ps is 333333333333.333: every edge spends 166666666666 ps, and the
// carried thirds add 1 ps at every third edge.
TEST(Clock, At3HzTheCarryAddsAPicosecondAboutEveryThirdEdge)
{
    PartCircuit c(loaded_clock({{"Running", "true"}, {"Freq", "3"}}));
    PinTrace trace(c, "Clock-1", "outnod");
    const double real = 1e12 / 3;
    // This is the real period with its fraction cut off.
    const std::uint64_t period = 333333333333;
    // The first edge is at 1 + 166666666666 = 166666666667.
    std::vector<std::uint64_t> expected = {1 + period / 2};
    double carry = 0;
    while (expected.size() < 300) {
        // real - period is the part of a picosecond that the cut period drops, about 1/3. Adding
        // it to the carry with the same double arithmetic reproduces the clock's rounding, so
        // `whole` is 1 only at the edge where the carry reaches a whole picosecond.
        const double d = real - static_cast<double>(period) + carry;
        const auto whole = static_cast<std::uint64_t>(d);
        carry = d - static_cast<double>(whole);
        expected.push_back(expected.back() + period / 2 + whole);
    }
    // Each window is 1e11 ps, and the run stops at the 300th expected edge.
    run_until(c, 100000000000, expected.back());

    const std::vector<std::uint64_t> got = edges(trace.take(), 2.5);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint64_t>(got.begin(), got.begin() + expected.size()), expected);
    int longer = 0;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        const std::uint64_t gap = got[i] - got[i - 1];
        // Each gap is half the cut period, with the carried picosecond at some edges.
        ASSERT_TRUE(gap == 166666666666 || gap == 166666666667) << gap;
        longer += gap == 166666666667;
    }
    // Of the 299 gaps about a third are longer; the tolerance of 1 allows for the carry crossing 1
    // one edge later or earlier.
    EXPECT_NEAR(longer, 299 / 3, 1);
}

// The updates are applied in order, and `running` is the state after the last one.
struct RunningCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> updates;  // property, value
    bool running;
};

// Gives gtest a readable name and update list when a case fails.
void PrintTo(const RunningCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.updates);
}

class ClockRunning : public ::testing::TestWithParam<RunningCase>
{
};

TEST_P(ClockRunning, FollowsRunningAlwaysOnAndFrequency)
{
    PartCircuit c(item("Clock", "Clock-1"));
    for (const auto& [property, value] : GetParam().updates)
        ASSERT_TRUE(c.set("Clock-1", property, value)) << property << " " << value;
    EXPECT_EQ(c.get<Clock>("Clock-1")->isRunning(), GetParam().running);
}

// The cases show the rules. Running needs a positive frequency, and a zero or negative one stops
// the clock. A later positive frequency restarts it only under Always_On, which also starts it at
// once, and clearing Always_On leaves it running. Setting Out to "false" through set leaves the
// clock running.
INSTANTIATE_TEST_SUITE_P(
    Clock, ClockRunning,
    ::testing::Values(
        RunningCase{"RunningTrue", {{"Running", "true"}}, true},
        RunningCase{"FreqAloneStaysSilent", {{"Freq", "50"}}, false},
        RunningCase{"AlwaysOnThenFreqStarts", {{"Always_On", "true"}, {"Freq", "50"}}, true},
        RunningCase{"AlwaysOnStartsAtOnce", {{"Always_On", "true"}}, true},
        RunningCase{"RunningNeedsAPositiveFreq", {{"Freq", "0"}, {"Running", "true"}}, false},
        RunningCase{"ZeroFreqStops", {{"Running", "true"}, {"Freq", "0"}}, false},
        RunningCase{"NegativeFreqStops", {{"Running", "true"}, {"Freq", "-5"}}, false},
        RunningCase{"StoppedStaysStoppedAtAPositiveFreq", {{"Running", "true"}, {"Freq", "-5"}, {"Freq", "5"}}, false},
        RunningCase{"AlwaysOnRestartsAtAPositiveFreq", {{"Always_On", "true"}, {"Freq", "0"}, {"Freq", "5"}}, true},
        RunningCase{"ClearingAlwaysOnChangesNothingElse", {{"Always_On", "true"}, {"Always_On", "false"}}, true},
        RunningCase{"OutThroughThePropertyDoesNothing", {{"Running", "true"}, {"Out", "false"}}, true},
        RunningCase{"RunningFalse", {{"Running", "true"}, {"Running", "false"}}, false}),
    tarnek_test::named_by(&RunningCase::name));

TEST(Clock, SetPropStrOutSwitchesRunningOnlyForTheExactTextTrue)
{
    PartCircuit c(item("Clock", "Clock-1"));
    Clock* clock = c.get<Clock>("Clock-1");
    const struct
    {
        const char* value;
        bool running;
    } cases[] = {{"true", true}, {"x", false}, {"true", true}, {"True", false}, {"", false}};
    for (const auto& k : cases) {
        // Clearing the flag before each call shows that every call, accepted text or not, marks
        // the element changed.
        clock->eElement::changed = false;
        EXPECT_TRUE(clock->setPropStr("Out", k.value));
        EXPECT_EQ(clock->isRunning(), k.running) << k.value;
        EXPECT_TRUE(clock->eElement::changed);
    }

    // At frequency 0 even the exact text "true" cannot start it.
    clock->setFreq(0);
    EXPECT_TRUE(clock->setPropStr("Out", "true"));
    EXPECT_FALSE(clock->isRunning());

    EXPECT_TRUE(clock->setPropStr("Voltage", "3.3"));
    EXPECT_DOUBLE_EQ(clock->getVoltage(), 3.3);
    // The voltage also becomes the output pin's high level.
    EXPECT_DOUBLE_EQ(clock->outPin()->getOutHighV(), 3.3);
    EXPECT_FALSE(clock->setPropStr("Small", "true"));
}

TEST(Clock, ALinkedValueSetsTheFrequencyInHertz)
{
    PartCircuit c(item("Clock", "Clock-1"));
    Clock* clock = c.get<Clock>("Clock-1");
    // The pushed value is taken as hertz: 50 Hz gives 1e12 / 50 = 20000000000 ps.
    clock->setLinkedValue(50, 0);
    EXPECT_DOUBLE_EQ(clock->getFreq(), 50.0);
    EXPECT_EQ(clock->getPeriod(), 20000000000u);
}

struct FreqCase
{
    const char* freq;
    bool running;
    // The period as a double, before it becomes the integer `period`.
    double realPeriod;
    std::uint64_t period;
};

void PrintTo(const FreqCase& c, std::ostream* os)
{
    *os << "Freq \"" << c.freq << "\"";
}

class ClockFrequency : public ::testing::TestWithParam<FreqCase>
{
};

// No period for 0 or below (the old one stays); a tiny frequency gets the
// largest period; a terahertz a period of 1 ps.
TEST_P(ClockFrequency, GivesAPeriodOnlyWhenThereIsOne)
{
    PartCircuit c(item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", GetParam().freq}}));
    Clock* clock = c.get<Clock>("Clock-1");
    EXPECT_EQ(clock->isRunning(), GetParam().running);
    // Exact comparison is possible because the expected values are the results themselves, not
    // rounded figures.
    EXPECT_EQ(clock->getRealPeriod(), GetParam().realPeriod);
    EXPECT_EQ(clock->getPeriod(), GetParam().period);
}

// For 0 and -5, Running is refused, and the default 1000 Hz period of 1e9 ps stays. For 1e-30 Hz,
// 1e42 ps is beyond range, so the real period is kMaxPeriod. For 1e12 Hz the period is 1 ps.
INSTANTIATE_TEST_SUITE_P(Clock, ClockFrequency,
                         ::testing::Values(FreqCase{"0", false, 1e9, 1000000000},
                                           FreqCase{"-5", false, 1e9, 1000000000},
                                           FreqCase{"1e-30", true, ClockBase::kMaxPeriod, 18446744073709549568u},
                                           FreqCase{"1e12", true, 1.0, 1}),
                         tarnek_test::named_by(&FreqCase::freq));

TEST(Clock, ATinyFrequencyQueuesItsFirstEdgeAtHalfTheLargestPeriod)
{
    PartCircuit c(loaded_clock({{"Running", "true"}, {"Freq", "1e-30"}}));
    c.start();
    c.windows(1);
    Clock* clock = c.get<Clock>("Clock-1");
    // As at 1000 Hz, the first edge is half a period after the start at 1 ps.
    EXPECT_EQ(clock->getEventTime(), 1 + 18446744073709549568u / 2);
}

// Half of a 1 ps period is 0: every edge still waits 1 ps, so time moves on
// and nothing piles up at one instant.
TEST(Clock, ATerahertzClockTogglesEveryPicosecondAndTimeMovesOn)
{
    PartCircuit c(loaded_clock({{"Running", "true"}, {"Freq", "1e12"}}));
    PinTrace trace(c, "Clock-1", "outnod");
    // The run ends at exactly 3001, a multiple of 1000 plus the starting picosecond.
    run_until(c, 1000, 3001);
    EXPECT_EQ(c.sim()->getSimTime(), 3001u);
    // Edges one picosecond apart must not raise the circuit-error warning.
    EXPECT_NE(c.sim()->getWarningCode(), Simulator::kWarningCircuitError);
    const std::vector<std::uint64_t> got = edges(trace.take(), 2.5);
    ASSERT_EQ(got.size(), 3000u);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], 2 + i);
}

TEST(Clock, RefusesValuesThatAreNotFiniteAndKeepsItsOwn)
{
    PartCircuit c(item("Clock", "Clock-1", {{"Freq", "20"}, {"Voltage", "3"}}));
    Clock* clock = c.get<Clock>("Clock-1");
    StderrCapture err;
    // "1e400" overflows a double to infinity, so all four texts are refused for both settings.
    for (const char* text : {"nan", "inf", "-inf", "1e400"}) {
        EXPECT_FALSE(c.set("Clock-1", "Freq", text)) << text;
        EXPECT_FALSE(c.set("Clock-1", "Voltage", text)) << text;
    }
    EXPECT_DOUBLE_EQ(clock->getFreq(), 20.0);
    EXPECT_EQ(clock->getPeriod(), 50000000000u);
    EXPECT_DOUBLE_EQ(clock->getVoltage(), 3.0);
    // The refusal is written to stderr with the item id, the property and the text.
    EXPECT_NE(err.text().find("Clock-1 Freq: \"nan\" is not a finite number"), std::string::npos) << err.text();
}

// A setter during a run restarts the output at the next window: low at the
// window's start, the first edge half a period later, at the new level.
TEST(Clock, AChangeDuringARunRestartsTheOutputAtTheNextWindow)
{
    PartCircuit c(loaded_clock({{"Running", "true"}}));
    PinTrace trace(c, "Clock-1", "outnod");
    run_until(c, 100000000, 700000001);  // high since 500000001
    ASSERT_GT(c.volt("Clock-1-outnod"), 4.9);

    // Setting a value during the run restarts the output at the next window.
    ASSERT_TRUE(c.set("Clock-1", "Voltage", "3.3"));
    c.windows(1);  // from 700000001: driven low, edge due at 1200000001
    Clock* clock = c.get<Clock>("Clock-1");
    EXPECT_EQ(clock->getEventTime(), 1200000001u);
    while (c.sim()->getSimTime() < 1700000001)
        c.windows(1);
    const std::vector<MeterSample> samples = trace.take();
    // A threshold of 1.5 lies below the new 3.3 V high. This gives the old rise, the drop at the
    // restart, the rise at the new level, and the next fall.
    EXPECT_EQ(edges(samples, 1.5), (std::vector<std::uint64_t>{500000001, 700000001, 1200000001, 1700000001}));
    for (const MeterSample& s : samples) {
        if (s.time >= 1200000001 && s.time < 1700000001) {
            EXPECT_NEAR(s.value, 3.3, 1e-6) << "at " << s.time;
        }
    }
}

// Cancelling the queued event makes the direct runEvent call the only event, so the test sees what
// one event does after the clock has stopped.
TEST(Clock, AnEventThatFindsItStoppedTogglesOnceAndQueuesNothing)
{
    PartCircuit c(loaded_clock({{"Running", "true"}}));
    c.start();
    c.windows(1);
    Clock* clock = c.get<Clock>("Clock-1");
    clock->setRunning(false);
    c.sim()->cancelEvent(clock);
    clock->runEvent();
    // The stopped event still toggles the low output to high once.
    EXPECT_TRUE(clock->outPin()->getOutState());
    // An event time of 0 means nothing was queued again.
    EXPECT_EQ(clock->getEventTime(), 0u);
    c.windows(1);  // the setter's restart drives it low again
    EXPECT_FALSE(clock->outPin()->getOutState());
    EXPECT_EQ(clock->getEventTime(), 0u);
}

// Host updates of every clock setting while a run goes on with its own timer
// thread: under ThreadSanitizer this is where a setting shared with the step
// without an atomic would show.
TEST(Clock, HostUpdatesDuringAThreadedRun)
{
    ThreadedRun run(loaded_clock({{"Running", "true"}, {"Freq", "1 MHz"}}));
    Clock* clock = run.get<Clock>("Clock-1");
    ASSERT_NE(clock, nullptr);

    const auto set = [&](const char* property, const std::string& value) {
        return run.set("Clock-1", property, value);
    };
    for (int i = 0; i < 200; ++i) {
        // n runs from 1 to 5, so each frequency is a positive 100 to 500 kHz.
        const std::string n = std::to_string(1 + i % 5);
        EXPECT_TRUE(set("Freq", n + "00 kHz"));
        EXPECT_TRUE(set("Voltage", n));
        EXPECT_TRUE(set("Running", i % 3 ? "true" : "false"));
        EXPECT_TRUE(set("Always_On", i % 2 ? "true" : "false"));
        // Every tenth turn, these two calls skip run.set and are made while a SimPause object
        // lives for this block.
        if (i % 10 == 0) {
            SimPause pause(run.sim());
            clock->setLinkedValue(1e6, 0);
            clock->setPropStr("Out", "true");
        }
        std::this_thread::yield();
    }
    // The last settings fix the state that the checks after settling expect.
    EXPECT_TRUE(set("Freq", "1 MHz"));
    EXPECT_TRUE(set("Running", "true"));

    run.settleAndStop();
    EXPECT_DOUBLE_EQ(clock->getFreq(), 1e6);
    EXPECT_TRUE(clock->isRunning());
}

}  // namespace
