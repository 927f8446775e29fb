// The wave generator: the level of each wave type against its formula, the
// unipolar, bipolar and floating outputs, the reactive step it asks for, the
// timing it keeps for a run, and its setters and refusals.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/ThreadedRun.h"
#include "components/passive/SourceTrace.h"
#include "components/passive/WaveGen.h"
#include "framework/IoPin.h"
#include "kernel/CircMatrix.h"

namespace {

using namespace part_test;

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint64_t kPeriod = 1000000000;  // 1000 Hz

// A generator "WaveGen-<n>" with both pins loaded with 1 kOhm to ground and
// recorded by probes.
std::string loaded_gen(const Attributes& attributes, const std::string& n = "1")
{
    const std::string id = "WaveGen-" + n;
    std::string text = item("WaveGen", id, attributes);
    for (const char* pin : {"outnod", "gndnod"}) {
        const std::string load = id + "-" + pin;
        text += item("Resistor", "R-" + load, {{"Resistance", "1000"}}) + item("Ground", "G-" + load) + probe(id, pin)
                + wire(id + "-" + pin, "R-" + load + "-lPin") + wire("R-" + load + "-rPin", "G-" + load + "-Gnd");
    }
    return text;
}

// Starts with step windows (and reactive steps) of `stepPs` and runs until
// the simulated time reaches `until`.
void run_until(PartCircuit& c, std::uint64_t stepPs, std::uint64_t until)
{
    c.sim()->getClock().setPeriod(stepPs);
    c.start();
    while (c.sim()->getSimTime() < until)
        c.windows(1);
}

// The fraction of the 1000 Hz period at time `time` (ps) with a phase offset.
double fraction(std::uint64_t time, double offset = 0)
{
    return std::fmod(static_cast<double>(time) - offset, static_cast<double>(kPeriod)) / kPeriod;
}

struct WaveCase
{
    const char* name;
    Attributes attributes;
    std::function<double(double)> level;  // of the fraction of the period
};

void PrintTo(const WaveCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.attributes);
}

class ContinuousWave : public ::testing::TestWithParam<WaveCase>
{
};

// 1000 Hz, semi-amplitude 5, middle 0: the output is 10 g, at every
// reactive step (100 per period here) from the first on.
TEST_P(ContinuousWave, FollowsItsFormulaAtEveryReactiveStep)
{
    Attributes attributes = {{"Always_On", "true"}, {"Freq", "1000"}};
    attributes.insert(attributes.end(), GetParam().attributes.begin(), GetParam().attributes.end());
    PartCircuit c(loaded_gen(attributes));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, kPeriod / 100, 2 * kPeriod + 1);

    const std::vector<MeterSample> samples = out.take();
    ASSERT_GE(samples.size(), 200u);
    double low = 10;
    double high = 0;
    for (const MeterSample& s : samples) {
        if (s.time == 1)
            continue;  // before the first step
        EXPECT_NEAR(s.value, 10 * GetParam().level(fraction(s.time)), 1e-6) << "at " << s.time;
        low = std::min(low, s.value);
        high = std::max(high, s.value);
    }
    EXPECT_GE(low, -1e-6);
    EXPECT_LE(high, 10 + 1e-6);
    EXPECT_LT(low, 0.1);
    EXPECT_GT(high, 9.8);
}

INSTANTIATE_TEST_SUITE_P(
    WaveGen, ContinuousWave,
    ::testing::Values(WaveCase{"Sine", {}, [](double x) { return 0.5 + 0.5 * std::sin(2 * kPi * x); }},
                      WaveCase{"Saw", {{"Wave_Type", "Saw"}}, [](double x) { return x; }},
                      WaveCase{"TriangleDuty25",
                               {{"Wave_Type", "Triangle"}, {"Duty", "25"}},
                               [](double x) { return x < 0.25 ? x / 0.25 : 1 - (x - 0.25) / 0.75; }},
                      WaveCase{
                          "TriangleDuty100", {{"Wave_Type", "Triangle"}, {"Duty", "100"}}, [](double x) { return x; }},
                      WaveCase{"TriangleDutyBelow0FallsAsDuty0",
                               {{"Wave_Type", "Triangle"}, {"Duty", "-5"}},
                               [](double x) { return 1 - x; }},
                      WaveCase{"UnknownTypeTextKeepsTheSine",
                               {{"Wave_Type", "Cosine"}},
                               [](double x) { return 0.5 + 0.5 * std::sin(2 * kPi * x); }}),
    tarnek_test::named_by(&WaveCase::name));

TEST(WaveGen, HasItsGroupsAndDefaults)
{
    PartCircuit c(item("WaveGen", "WaveGen-1", {{"Wave_Type", "Cosine"}, {"Steps", "5"}}));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    ASSERT_NE(gen, nullptr);
    std::vector<std::string> groups;
    std::vector<std::string> ids;
    for (const propGroup& group : gen->getPropGroups()) {
        groups.push_back(group.name);
        for (comProperty* p : group.properties)
            ids.push_back(p->getName());
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"CompBase", "Hidden", "Hidden1", "Main", "Electric"}));
    const std::vector<std::string> own(ids.end() - 13, ids.end());
    EXPECT_EQ(own, (std::vector<std::string>{"Out", "Running", "Wave_Type", "Freq", "Phase", "Steps", "Duty", "File",
                                             "Always_On", "Bipolar", "Floating", "Semi_Ampli", "Mid_Volt"}));
    EXPECT_EQ(gen->getProperty("Phase")->getUnit(), "_º");
    EXPECT_EQ(gen->getProperty("Duty")->getUnit(), "_%");
    EXPECT_EQ(gen->getProperty("Bipolar")->getFlags(), 2);
    EXPECT_EQ(gen->getProperty("Small"), nullptr);

    EXPECT_EQ(c.prop("WaveGen-1", "Wave_Type"), "Cosine");
    EXPECT_EQ(c.prop("WaveGen-1", "Steps"), "10");
    EXPECT_EQ(c.prop("WaveGen-1", "Semi_Ampli"), "5 V");
    EXPECT_EQ(c.prop("WaveGen-1", "Duty"), "50 _%");
    EXPECT_DOUBLE_EQ(gen->getDutyTime(), 5e8);
    EXPECT_EQ(gen->returnPin()->getId(), "WaveGen-1-gndnod");
    EXPECT_EQ(gen->outPin()->getId(), "WaveGen-1-outnod");
}

// A 1000 Hz bipolar sine with the attributes, run for one period: the
// samples of the output pin and of the return pin.
std::pair<std::vector<MeterSample>, std::vector<MeterSample>> bipolar_period(const Attributes& attributes)
{
    Attributes all = {{"Always_On", "true"}, {"Freq", "1000"}, {"Bipolar", "true"}};
    all.insert(all.end(), attributes.begin(), attributes.end());
    PartCircuit c(loaded_gen(all));
    PinTrace out(c, "WaveGen-1", "outnod");
    PinTrace ret(c, "WaveGen-1", "gndnod");
    run_until(c, kPeriod / 100, kPeriod + 1);
    return {out.take(), ret.take()};
}

// Bipolar, middle 1 V, semi-amplitude 2 V: the output moves between -1 and
// 3 V and the return pin carries its negation.
TEST(WaveGen, BipolarOutputsSwingAroundTheMiddleWithTheReturnPinNegated)
{
    const auto [outs, rets] = bipolar_period({{"Semi_Ampli", "2"}, {"Mid_Volt", "1"}});
    ASSERT_EQ(outs.size(), rets.size());
    for (std::size_t i = 1; i < outs.size(); ++i) {
        const double g = 0.5 + 0.5 * std::sin(2 * kPi * fraction(outs[i].time));
        EXPECT_NEAR(outs[i].value, 1 + (g - 0.5) * 4, 1e-6) << "at " << outs[i].time;
        EXPECT_NEAR(rets[i].value, -outs[i].value, 1e-6) << "at " << rets[i].time;
    }
    const auto [low, high] = std::minmax_element(outs.begin() + 1, outs.end(),
                                                 [](const auto& a, const auto& b) { return a.value < b.value; });
    EXPECT_NEAR(low->value, -1, 0.01);
    EXPECT_NEAR(high->value, 3, 0.01);
}

// Floating: the pair holds the output v above the return pin with no tie to
// ground, so two equal grounded loads split v in halves of opposite sign.
TEST(WaveGen, AFloatingPairSplitsItsVoltageOverTwoGroundedLoads)
{
    const auto [outs, rets] = bipolar_period({{"Floating", "true"}, {"Semi_Ampli", "2.5"}});
    ASSERT_EQ(outs.size(), rets.size());
    // The pair's 1e9 S against the loads' 1e-3 S (a condition of some 1e12)
    // leaves the common mode, the halves' sum, to the solver's rounding: up
    // to some 1e-4 V here. Their difference is exact.
    for (std::size_t i = 1; i < outs.size(); ++i) {
        const double v = (0.5 * std::sin(2 * kPi * fraction(outs[i].time))) * 5;
        EXPECT_NEAR(outs[i].value - rets[i].value, v, 1e-6) << "at " << outs[i].time;
        EXPECT_NEAR(outs[i].value, v / 2, 5e-4) << "at " << outs[i].time;
        EXPECT_NEAR(rets[i].value, -v / 2, 5e-4) << "at " << rets[i].time;
    }
}

// Square, duty 25, 1000 Hz: the first event 750000000 ps after the start
// drives the output high for 250000000 ps, then low for 750000000 ps.
TEST(WaveGen, ASquareIsHighForItsDutyAtTheEndOfEachPeriod)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Wave_Type", "Square"}, {"Duty", "25"}}));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, 100000000, 3 * kPeriod + 1);
    const std::vector<MeterSample> samples = out.take();
    EXPECT_EQ(edges(samples, 5),
              (std::vector<std::uint64_t>{750000001, 1000000001, 1750000001, 2000000001, 2750000001, 3000000001}));
    for (const MeterSample& s : samples) {
        const bool high = s.time > 1 && fraction(s.time - 1) >= 0.75;
        EXPECT_NEAR(s.value, high ? 10.0 : 0.0, 1e-6) << "at " << s.time;
    }
}

// 3 Hz, duty 50: each half period is 166666666666.67 ps; the carry adds a
// picosecond to about every third event.
TEST(WaveGen, ASquareCarriesTheFractionsOfItsPeriod)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "3"}, {"Wave_Type", "Square"}}));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, 100000000000, 31 * 166666666667ull);
    const std::vector<std::uint64_t> got = edges(out.take(), 5);
    ASSERT_GE(got.size(), 30u);
    EXPECT_EQ(got.front(), 1 + 166666666666u);
    int longer = 0;
    for (std::size_t i = 1; i < 30; ++i) {
        const std::uint64_t gap = got[i] - got[i - 1];
        ASSERT_TRUE(gap == 166666666666 || gap == 166666666667) << gap;
        longer += gap == 166666666667;
    }
    EXPECT_NEAR(longer, 29 / 3, 1);
}

// Random at 1000 Hz: a new level r / 32767 every 333333333 ps, and only then.
TEST(WaveGen, ARandomWaveDrawsANewLevelEveryThirdOfItsPeriod)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Wave_Type", "Random"}}));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, 100000000, 3 * kPeriod + 1);
    const std::vector<MeterSample> samples = out.take();
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double r = samples[i].value / 10 * 32767;
        EXPECT_NEAR(r, std::round(r), 1e-4);
        EXPECT_GE(samples[i].value, -1e-6);
        EXPECT_LE(samples[i].value, 10 + 1e-6);
        if (samples[i].value != samples[i - 1].value) {
            ++changes;
            EXPECT_EQ((samples[i].time - 1) % 333333333, 0u) << samples[i].time;
        }
    }
    EXPECT_GE(changes, 7);
}

// "Phase" 90 at 1000 Hz: an offset of 250000000 ps, before which a saw reads
// negative.
TEST(WaveGen, APhaseShiftMakesASawNegativeBeforeItsOffset)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Wave_Type", "Saw"}, {"Phase", "90"}}));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, kPeriod / 100, kPeriod + 1);
    int negative = 0;
    for (const MeterSample& s : out.take()) {
        if (s.time == 1)
            continue;
        EXPECT_NEAR(s.value, 10 * fraction(s.time, 250000000), 1e-6) << "at " << s.time;
        negative += s.value < 0;
    }
    EXPECT_EQ(negative, 24);  // the steps before 250000001 ps
}

struct KeptCase
{
    const char* name;
    Attributes attributes;
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.attributes);
}

class NotANumberLevel : public ::testing::TestWithParam<KeptCase>
{
};

// A triangle of duty 0 before its phase offset divides by 0, and a huge
// phase makes the offset infinite: such a level is never written.
TEST_P(NotANumberLevel, LeavesTheOutputsWhereTheyAre)
{
    Attributes attributes = {{"Always_On", "true"}, {"Freq", "1000"}, {"Wave_Type", "Triangle"}};
    attributes.insert(attributes.end(), GetParam().attributes.begin(), GetParam().attributes.end());
    PartCircuit c(loaded_gen(attributes));
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, kPeriod / 100, 2 * kPeriod + 1);
    for (const MeterSample& s : out.take())
        ASSERT_TRUE(std::isfinite(s.value)) << "at " << s.time;
    EXPECT_TRUE(std::isfinite(c.volt("WaveGen-1-outnod")));
}

INSTANTIATE_TEST_SUITE_P(WaveGen, NotANumberLevel,
                         ::testing::Values(KeptCase{"DutyZeroBeforeItsOffset", {{"Duty", "0"}, {"Phase", "90"}}},
                                           KeptCase{"HugePhase", {{"Phase", "1e300"}}}),
                         tarnek_test::named_by(&KeptCase::name));

TEST(WaveGen, AHugePhaseKeepsTheStartLevelForTheWholeRun)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Phase", "1e300"}}));
    run_until(c, kPeriod / 100, kPeriod + 1);
    EXPECT_NEAR(c.volt("WaveGen-1-outnod"), 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(c.get<WaveGen>("WaveGen-1")->getLevel(), 0.0);
}

// A level whose voltage does not change (semi-amplitude 0) re-stamps
// nothing: after the first write no window solves the matrix again.
TEST(WaveGen, AnUnchangedVoltageCostsNoMatrixWork)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Semi_Ampli", "0"}, {"Mid_Volt", "2"}}));
    run_until(c, kPeriod / 100, 3 * kPeriod / 100);
    const std::uint64_t solves = c.sim()->getMatrix()->getSolveCount();
    c.windows(100);
    EXPECT_EQ(c.sim()->getMatrix()->getSolveCount(), solves);
    EXPECT_NEAR(c.volt("WaveGen-1-outnod"), 2.0, 1e-6);
}

// "Steps" 10 and a 1 us reactive step: 200000 Hz (a 5 us period) during a
// run divides the step by 2, inside a pause the run comes back from. The
// same frequency from the item line is undone by the start.
TEST(WaveGen, AFastWaveDuringARunRefinesTheReactiveStep)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Steps", "5"}, {"Freq", "200000"}}));
    AnalogClock& clock = c.sim()->getClock();
    EXPECT_GT(clock.getDivider(), 1u);
    c.start();
    EXPECT_EQ(clock.getDivider(), 1u);
    c.windows(2);
    ASSERT_TRUE(c.set("WaveGen-1", "Freq", "200000"));
    EXPECT_EQ(clock.getDivider(), 2u);
    EXPECT_EQ(c.sim()->getReactiveStep(), 500000u);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    ASSERT_TRUE(c.set("WaveGen-1", "Freq", "1000"));  // slower: left alone
    EXPECT_EQ(clock.getDivider(), 2u);
}

// "Wave_Type" during a run pauses it until the host resumes it. The new type
// changes the level formula only: a generator run by the reactive clock
// never queues an event of its own, also after a frequency change.
TEST(WaveGen, AWaveTypeChangeDuringARunPausesItAndKeepsTheTiming)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}})
                  + loaded_gen({{"Always_On", "true"}, {"Freq", "1000"}, {"Wave_Type", "Saw"}}, "2"));
    PinTrace other(c, "WaveGen-2", "outnod");
    PinTrace out(c, "WaveGen-1", "outnod");
    run_until(c, kPeriod / 100, kPeriod / 10);
    ASSERT_TRUE(c.set("WaveGen-1", "Wave_Type", "Square"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kPaused);
    c.sim()->resumeSim();
    ASSERT_TRUE(c.set("WaveGen-1", "Freq", "500"));
    out.take();
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    for (int i = 0; i < 50; ++i) {
        c.windows(1);
        ASSERT_EQ(gen->getEventTime(), 0u);
    }
    // The square formula, once per reactive step.
    for (const MeterSample& s : out.take())
        EXPECT_TRUE(std::abs(s.value) < 1e-6 || std::abs(s.value - 10) < 1e-6) << s.value;
    for (const MeterSample& s : other.take()) {
        if (s.time > 1) {
            EXPECT_NEAR(s.value, 10 * fraction(s.time), 1e-6) << "at " << s.time;
        }
    }
}

TEST(WaveGen, VoltBaseSetsTheMiddleVoltageAndRefusesATextWithoutAFiniteNumber)
{
    PartCircuit c(item("WaveGen", "WaveGen-1"));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    EXPECT_TRUE(gen->setPropStr("Volt_Base", "2.5"));
    EXPECT_DOUBLE_EQ(gen->getMidVolt(), 2.5);
    for (const char* text : {"abc", "1e999", "nan", "-inf", ""}) {
        StderrCapture err;
        EXPECT_FALSE(gen->setPropStr("Volt_Base", text)) << text;
        EXPECT_EQ(err.text(), "Error: WaveGen-1 Volt_Base: \"" + std::string(text) + "\" is not a finite number\n");
    }
    EXPECT_DOUBLE_EQ(gen->getMidVolt(), 2.5);
}

TEST(WaveGen, AnItemLineVoltBaseWithoutANumberIsOneLineAndTheGeneratorStays)
{
    PartCircuit c(item("WaveGen", "WaveGen-1", {{"Volt_Base", "abc"}, {"Wave_Type", "Square"}}));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->getWaveType(), "Square");
    const std::string& log = c.loadErrors();
    const std::string line = "Error: WaveGen-1 Volt_Base: \"abc\" is not a finite number\n";
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("Volt_Base", at + line.size()), std::string::npos) << "more than one line: " << log;
}

TEST(WaveGen, LinkedValuesSetTheFrequencyOrTheDuty)
{
    PartCircuit c(item("WaveGen", "WaveGen-1"));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    gen->setLinkedValue(30, 1);
    EXPECT_DOUBLE_EQ(gen->getDuty(), 30.0);
    EXPECT_DOUBLE_EQ(gen->getFreq(), 1000.0);
    gen->setLinkedValue(30, 0);
    EXPECT_DOUBLE_EQ(gen->getFreq(), 30.0);
    EXPECT_DOUBLE_EQ(gen->getDuty(), 30.0);
    gen->setLinkedValue(150, 2);
    EXPECT_DOUBLE_EQ(gen->getDuty(), 100.0);
}

TEST(WaveGen, BipolarSwitchedOffRemovesTheReturnPinsWireOnlyWhenItChanges)
{
    PartCircuit c(loaded_gen({}));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    ASSERT_NE(gen->returnPin()->getConnector(), nullptr);
    ASSERT_TRUE(c.set("WaveGen-1", "Bipolar", "false"));
    ASSERT_TRUE(c.set("WaveGen-1", "Bipolar", "false"));
    EXPECT_NE(gen->returnPin()->getConnector(), nullptr);
    ASSERT_TRUE(c.set("WaveGen-1", "Bipolar", "true"));
    EXPECT_NE(gen->returnPin()->getConnector(), nullptr);
    ASSERT_TRUE(c.set("WaveGen-1", "Bipolar", "false"));
    EXPECT_EQ(gen->returnPin()->getConnector(), nullptr);
}

TEST(WaveGen, FloatingDuringARunStopsIt)
{
    PartCircuit c(loaded_gen({{"Always_On", "true"}}));
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("WaveGen-1", "Floating", "false"));  // unchanged: nothing
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    ASSERT_TRUE(c.set("WaveGen-1", "Floating", "true"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
}

TEST(WaveGen, SemiAmplitudeLeavesThePinsHighLevelAlone)
{
    PartCircuit c(item("WaveGen", "WaveGen-1"));
    WaveGen* gen = c.get<WaveGen>("WaveGen-1");
    ASSERT_TRUE(c.set("WaveGen-1", "Semi_Ampli", "2"));
    EXPECT_DOUBLE_EQ(gen->getSemiAmpli(), 2.0);
    EXPECT_DOUBLE_EQ(gen->outPin()->getOutHighV(), 5.0);
}

TEST(WaveGen, RefusesValuesThatAreNotFiniteAndKeepsItsOwn)
{
    PartCircuit c(item("WaveGen", "WaveGen-1", {{"Freq", "50"}, {"Phase", "10"}, {"Duty", "20"}, {"Steps", "200"}}));
    StderrCapture err;
    for (const char* property : {"Freq", "Phase", "Steps", "Duty", "Semi_Ampli", "Mid_Volt"}) {
        const std::string before = c.prop("WaveGen-1", property);
        for (const char* text : {"nan", "inf", "1e400"})
            EXPECT_FALSE(c.set("WaveGen-1", property, text)) << property << " " << text;
        EXPECT_EQ(c.prop("WaveGen-1", property), before) << property;
    }
    EXPECT_NE(err.text().find("WaveGen-1 Semi_Ampli: \"nan\" is not a finite number"), std::string::npos);
}

// Host updates of every generator setting while a run goes on with its own
// timer thread (a sine on the reactive clock, a square on its own events, a
// bipolar random wave): under ThreadSanitizer this is where a setting shared
// with the step without an atomic would show.
TEST(WaveGen, HostUpdatesDuringAThreadedRun)
{
    ThreadedRun run(
        loaded_gen({{"Always_On", "true"}, {"Freq", "100 kHz"}})
        + loaded_gen({{"Always_On", "true"}, {"Freq", "100 kHz"}, {"Wave_Type", "Square"}}, "2")
        + loaded_gen({{"Always_On", "true"}, {"Freq", "100 kHz"}, {"Wave_Type", "Random"}, {"Bipolar", "true"}}, "3"));
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(1 + i % 5);
        for (const std::string id : {"WaveGen-1", "WaveGen-2", "WaveGen-3"}) {
            EXPECT_TRUE(run.set(id, "Freq", n + "0 kHz"));
            EXPECT_TRUE(run.set(id, "Semi_Ampli", n));
            EXPECT_TRUE(run.set(id, "Mid_Volt", n));
            EXPECT_TRUE(run.set(id, "Duty", n + "0"));
            EXPECT_TRUE(run.set(id, "Phase", n + "0"));
            EXPECT_TRUE(run.set(id, "Steps", n + "0"));
        }
        if (i % 25 == 0) {
            EXPECT_TRUE(run.set("WaveGen-2", "Wave_Type", i % 2 ? "Square" : "Random"));
            run.sim()->resumeSim();
        }
        std::this_thread::yield();
    }
    run.settleAndStop();
}

}  // namespace
