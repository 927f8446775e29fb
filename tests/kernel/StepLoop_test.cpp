// The step: the event list, windows of one reactive step, the settle
// procedure with its non-linear pass limit, pacing against the wall clock,
// and the registration lists.

#include <cmath>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/eResistor.h"

namespace {

constexpr std::uint64_t kStep = 1000000;  // default reactive step, ps

using StepLoopTest = KernelTest;

TEST_F(StepLoopTest, EventsRunInTimeOrderAndEqualTimesNewestFirst)
{
    std::vector<std::string> log;
    EventProbe late("late", &log), early("early", &log), middle("middle", &log);
    EventProbe first("first", &log), second("second", &log);
    start();
    sim->addEvent(300, &late);
    sim->addEvent(100, &early);
    sim->addEvent(200, &first);
    sim->addEvent(200, &second);
    sim->addEvent(150, &middle);
    sim->runCircuit();
    EXPECT_EQ(log, (std::vector<std::string>{"early", "middle", "second", "first", "late"}));
}

TEST_F(StepLoopTest, ZeroDelayRequeueRunsAgainAtTheSameInstant)
{
    std::vector<std::uint64_t> times;
    EventProbe probe("E", nullptr);
    probe.onEvent = [&](EventProbe& self) {
        times.push_back(sim->getSimTime());
        if (self.runs < 3)
            sim->addEvent(0, &self);
    };
    start();
    sim->addEvent(42, &probe);
    sim->runCircuit();
    EXPECT_EQ(times, (std::vector<std::uint64_t>{43, 43, 43}));
    EXPECT_EQ(sim->getWarningCode(), 0);
}

TEST_F(StepLoopTest, RepeatedEventIsReportedAndKeepsItsTime)
{
    EventProbe probe("E1", nullptr);
    EventProbe other("E2", nullptr);
    sim->addEvent(10, &probe);  // stopped: ignored
    EXPECT_EQ(probe.getEventTime(), 0u);
    start();
    sim->addEvent(10, &probe);
    sim->addEvent(20, &other);
    out.clear();
    sim->addEvent(500, &probe);
    EXPECT_EQ(out.text(), "Warning: Simulator::addEvent Repeated eventE1");
    EXPECT_EQ(probe.getEventTime(), 11u);

    sim->cancelEvent(&probe);
    sim->cancelEvent(&probe);  // not queued: nothing
    EXPECT_EQ(probe.getEventTime(), 0u);
    sim->addEvent(500, &probe);
    EXPECT_EQ(probe.getEventTime(), 501u);
    sim->runCircuit();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(other.runs, 1);
}

// A window without events moves time by exactly one reactive step; the
// output for the new time is taken at the start of the next window, after
// that window's updatables ran.
TEST_F(StepLoopTest, WindowAdvancesOneStepAndOutputsAtTheNextWindow)
{
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    CountingUpdatable updatable;
    std::vector<int> samplesSeenByUpdate;
    updatable.onStep = [&] { samplesSeenByUpdate.push_back(meter.samples); };
    sim->addUpdatable(&updatable);
    start();

    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), 1 + kStep);
    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), 1 + 2 * kStep);
    std::uint64_t cursor = 0;
    const auto samples = meter.data.ring.readSince(cursor);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].time, 1u);
    EXPECT_EQ(samples[1].time, 1 + kStep);
    EXPECT_EQ(samplesSeenByUpdate, (std::vector<int>{0, 1}));
    sim->removeMeter(&meter);
    sim->removeUpdatable(&updatable);
}

TEST_F(StepLoopTest, EventsAtTheWindowEndBelongToThatWindow)
{
    EventProbe atEnd("E", nullptr);
    EventProbe after("F", nullptr);
    start();
    sim->addEvent(kStep, &atEnd);
    sim->addEvent(kStep + 1, &after);
    sim->runCircuit();
    EXPECT_EQ(atEnd.runs, 1);
    EXPECT_EQ(after.runs, 0);
    EXPECT_EQ(sim->getSimTime(), 1 + kStep);
}

// A pause that arrives during a batch ends it at its next state check: one
// further window starts (its updatables and first settle run) and time does
// not move past the processed event.
TEST_F(StepLoopTest, PauseDuringABatchEndsItWithoutAdvancingTime)
{
    CountingUpdatable updatable;
    sim->addUpdatable(&updatable);
    EventProbe pauser("P", nullptr);
    pauser.onEvent = [&](EventProbe&) { sim->pauseSim(); };
    start();
    sim->runCircuit();  // primes the pacing clock
    sim->addEvent(500, &pauser);
    const std::uint64_t eventTime = pauser.getEventTime();
    updatable.calls = 0;
    wallMs += 400;  // the batch lags: it would run eight windows
    sim->runCircuit();
    EXPECT_EQ(pauser.runs, 1);
    EXPECT_EQ(updatable.calls, 2);
    EXPECT_EQ(sim->getSimTime(), eventTime);
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    sim->removeUpdatable(&updatable);
}

struct PacingCase
{
    const char* name;
    double speed;
    std::int64_t elapsedMs;
    std::uint64_t windows;
};

void PrintTo(const PacingCase& c, std::ostream* os)
{
    *os << c.name << ": speed " << c.speed << ", " << c.elapsedMs << " ms";
}

class PacingTest : public KernelTest, public ::testing::WithParamInterface<PacingCase>
{
};

// Further windows run while the batch lags behind int(20 x speed) windows per
// wall-clock second since the previous paced batch, never once 500 ms have
// passed and never when the clock went back; the first always runs.
TEST_P(PacingTest, WindowsFollowTheWallClock)
{
    sim->setSpeed(GetParam().speed);
    start();
    sim->runCircuit();  // first batch after the start: one window
    ASSERT_EQ(sim->getSimTime(), 1 + kStep);

    wallMs += GetParam().elapsedMs;
    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), 1 + kStep + GetParam().windows * kStep);

    // The batch ended paced: the same wall time again allows one window.
    const std::uint64_t time = sim->getSimTime();
    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), time + kStep);
}

INSTANTIATE_TEST_SUITE_P(Cases, PacingTest,
                         ::testing::Values(PacingCase{"lagging", 1.0, 400, 8}, PacingCase{"atTheLimit", 1.0, 500, 10},
                                           PacingCase{"fasterLagging", 2.0, 250, 10},
                                           PacingCase{"pastTheLimit", 1.0, 501, 1}, PacingCase{"caughtUp", 1.0, 0, 1},
                                           PacingCase{"clockWentBack", 1.0, -5, 1},
                                           PacingCase{"slowSpeed", 0.01, 400, 1}),
                         tarnek_test::named_by(&PacingCase::name));

struct LimitCase
{
    const char* name;
    std::uint32_t limit;
    int failures;
    bool warned;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name << ": limit " << c.limit << ", " << c.failures << " failures";
}

class NonLinearLimitTest : public KernelTest, public ::testing::WithParamInterface<LimitCase>
{
};

// The pass counter rises with each non-linear pass of a settle; reaching the
// limit raises warning 1 and ends the settle without output. 0 means no limit.
TEST_P(NonLinearLimitTest, PassLimitRaisesTheWarning)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("g"));
    NonLinearDouble device("D1", circuit.terminal("D1-0", "a"), GetParam().failures);
    sim->setNlLimit(GetParam().limit);
    start();
    sim->runCircuit();
    EXPECT_EQ(sim->getWarningCode() == Simulator::kWarningNonLinear, GetParam().warned);
    // Evaluated once per non-linear pass until the limit stops it.
    EXPECT_GE(device.calls, std::min<int>(GetParam().failures, static_cast<int>(GetParam().limit)));
}

INSTANTIATE_TEST_SUITE_P(Cases, NonLinearLimitTest,
                         ::testing::Values(LimitCase{"noLimit", 0, 50, false},
                                           LimitCase{"convergesInTime", 10, 3, false},
                                           LimitCase{"secondPassStillMoving", 1, 2, true},
                                           LimitCase{"neverConverges", 5, 1000000, true}),
                         tarnek_test::named_by(&LimitCase::name));

// A logic output as the gates drive one: 40 ohm to the reference node and a
// source current that sets the node to 0 V or 5 V.
class LogicDriver : public eElement
{
public:
    LogicDriver(const std::string& id, ePin* out, eNode* reference) : eElement(id), reference(reference)
    {
        m_pins.assign(1, out);
    }
    void stamp() override
    {
        ePin* out = m_pins[0];
        out->setOtherNode(reference);
        out->getNode()->stampAdmit(out, kAdmit);
        out->createCurrent();
        drive(high);
    }
    void drive(bool level)
    {
        high = level;
        if (eNode* node = m_pins[0]->getNode())
            node->stampCurrent(m_pins[0], level ? kHighV * kAdmit : 0.0);
    }
    static constexpr double kAdmit = 1.0 / 40;
    static constexpr double kHighV = 5.0;
    eNode* reference;
    bool high = false;
};

// An inverter with no delay: it watches its input's node and drives its
// output the moment that node changes, as the gates do.
class ZeroDelayInverter : public LogicDriver
{
public:
    ZeroDelayInverter(const std::string& id, ePin* in, ePin* out, eNode* reference) : LogicDriver(id, out, reference)
    {
        input = in;
    }
    void stamp() override
    {
        input->watchNode(this, true);
        high = !reads_high();
        LogicDriver::stamp();
    }
    void voltChanged() override
    {
        ++calls;
        drive(!reads_high());
    }
    bool reads_high() const { return input->getVolt() > kHighV / 2; }
    ePin* input = nullptr;
    int calls = 0;
};

// Inverters on the nets "<prefix>0".."<prefix><count>", each from one net to
// the next; `ring` closes the last output onto the first input.
class InverterLine
{
public:
    InverterLine(TestCircuit& circuit, eNode* reference, const std::string& prefix, int count, bool ring)
    {
        for (int k = 0; k < count; ++k) {
            const std::string id = prefix + "inv" + std::to_string(k);
            const std::string to = prefix + std::to_string(ring && k + 1 == count ? 0 : k + 1);
            inverters.push_back(
                std::make_unique<ZeroDelayInverter>(id, circuit.terminal(id + "-in", prefix + std::to_string(k)),
                                                    circuit.terminal(id + "-out", to), reference));
        }
    }
    // The node an inverter drives.
    eNode* output(int k) const { return inverters[static_cast<std::size_t>(k)]->getEpin(0)->getNode(); }
    std::vector<std::unique_ptr<ZeroDelayInverter>> inverters;
};

bool logic_level(double volts)
{
    return std::abs(volts) < 1e-9 || std::abs(volts - LogicDriver::kHighV) < 1e-9;
}

struct LoopCase
{
    const char* name;
    int inverters;  // in the ring
    std::uint32_t nlLimit;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.inverters << " inverters, non-linear limit " << c.nlLimit << ")";
}

class UnstableLoopTest : public KernelTest, public ::testing::WithParamInterface<LoopCase>
{
};

// A loop of zero-delay inverters never settles: each settle ends after a
// bounded number of callback passes with warning 1, whatever the non-linear
// limit, and every window still completes with its output.
TEST_P(UnstableLoopTest, EverySettleEndsAndEveryWindowIsSampled)
{
    InverterLine ring(circuit, &ground, "r", GetParam().inverters, true);
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    sim->setNlLimit(GetParam().nlLimit);
    start();

    int calls = 0;
    for (int window = 1; window <= 4; ++window) {
        sim->runCircuit();
        ASSERT_EQ(sim->getSimTime(), 1 + window * kStep);
        EXPECT_EQ(sim->getWarningCode(), Simulator::kWarningNonLinear);
        // The loop goes on in every window, holding only itself back.
        EXPECT_GT(ring.inverters[0]->calls, calls);
        calls = ring.inverters[0]->calls;
        for (int k = 0; k < GetParam().inverters; ++k)
            EXPECT_TRUE(logic_level(ring.output(k)->getVolt())) << ring.output(k)->getVolt();
        sim->setWarningCode(0);
    }
    std::uint64_t cursor = 0;
    const auto samples = meter.data.ring.readSince(cursor);
    ASSERT_EQ(samples.size(), 4u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].time, 1 + i * kStep);
    sim->removeMeter(&meter);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnstableLoopTest,
                         ::testing::Values(LoopCase{"ringOfThree", 3, 100000},
                                           LoopCase{"inverterOnItsOwnInput", 1, 100000},
                                           LoopCase{"ringWithoutNonLinearLimit", 3, 0}),
                         tarnek_test::named_by(&LoopCase::name));

struct ChainCase
{
    const char* name;
    int ring;  // inverters of a ring beside the chain, 0 for none
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.name << " (ring of " << c.ring << ")";
}

class InverterChainTest : public KernelTest, public ::testing::WithParamInterface<ChainCase>
{
protected:
    // The chain's nodes alternate from its driven input on.
    void expectLevels(const InverterLine& chain, bool input)
    {
        for (int k = 0; k < kLength; ++k)
            ASSERT_EQ(chain.output(k)->getVolt() > 2.5, (k % 2 == 0) != input) << "inverter " << k;
    }
    static constexpr int kLength = 200;
};

// Without a loop each callback pass carries a change one node further, so
// the longest chain a circuit can hold settles within the window it changes
// in, the change reaching its end in one settle, even beside a loop that
// never settles.
TEST_P(InverterChainTest, ChangeRunsDownTheWholeChainInOneWindow)
{
    LogicDriver source("src", circuit.terminal("src-out", "c0"), &ground);
    InverterLine chain(circuit, &ground, "c", kLength, false);
    std::unique_ptr<InverterLine> ring;
    if (GetParam().ring > 0)
        ring = std::make_unique<InverterLine>(circuit, &ground, "r", GetParam().ring, true);
    start();

    sim->runCircuit();
    expectLevels(chain, false);
    EXPECT_EQ(sim->getWarningCode() == Simulator::kWarningNonLinear, GetParam().ring > 0);

    for (bool level : {true, false, true}) {
        source.drive(level);
        sim->runCircuit();
        expectLevels(chain, level);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InverterChainTest,
                         ::testing::Values(ChainCase{"alone", 0}, ChainCase{"besideARing", 3}),
                         tarnek_test::named_by(&ChainCase::name));

// An element re-queueing itself with no delay would hold time at one instant
// for ever; past a bound its re-queues take 1 ps, the window completes and
// warning 2 reports it.
TEST_F(StepLoopTest, ZeroDelayLoopCannotHoldTimeStill)
{
    sim->getClock().setPeriod(1000);
    EventProbe looping("E", nullptr);
    looping.onEvent = [&](EventProbe& self) { sim->addEvent(0, &self); };
    start();
    sim->addEvent(1, &looping);
    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), 1 + 1000u);
    EXPECT_EQ(sim->getWarningCode(), Simulator::kWarningCircuitError);
    EXPECT_GE(looping.runs, static_cast<int>(Simulator::kMaxEventsPerInstant));
    EXPECT_LE(looping.runs, static_cast<int>(Simulator::kMaxEventsPerInstant) + 1000);
}

TEST_F(StepLoopTest, TinyReactiveStepStillMovesTime)
{
    sim->getClock().setPeriod(0);
    start();
    sim->runCircuit();
    sim->runCircuit();
    EXPECT_EQ(sim->getSimTime(), 3u);
}

TEST_F(StepLoopTest, ListsKeepOneEntryExceptMetersAddedTwice)
{
    TestMeter meter("Probe-1");
    sim->addMeter(&meter);
    sim->addMeter(&meter);
    CountingUpdatable updatable;
    sim->addUpdatable(&updatable);
    sim->addUpdatable(&updatable);
    eResistor r("R1");
    sim->addElement(&r);
    EXPECT_EQ(sim->getMeters().size(), 2u);
    EXPECT_EQ(sim->getUpdateList().size(), 2u);  // the clock and this one
    EXPECT_EQ(sim->getElementList().size(), 2u);
    start();
    sim->runCircuit();
    EXPECT_EQ(meter.samples, 2);
    EXPECT_EQ(updatable.calls, 1);

    sim->removeMeter(&meter);
    EXPECT_TRUE(sim->getMeters().empty());
    sim->removeUpdatable(&updatable);
}

TEST_F(StepLoopTest, UpdatablesAddedDuringTheWalkRunInTheSameWindow)
{
    CountingUpdatable late;
    CountingUpdatable early;
    early.onStep = [&] { sim->addUpdatable(&late); };
    sim->addUpdatable(&early);
    start();
    sim->runCircuit();
    EXPECT_EQ(late.calls, 1);
    sim->removeUpdatable(&early);
    sim->removeUpdatable(&late);
}

TEST_F(StepLoopTest, DestroyedUpdatableAndMeterLeaveTheirLists)
{
    auto meter = std::make_unique<TestMeter>("Probe-1");
    auto updatable = std::make_unique<CountingUpdatable>();
    sim->addMeter(meter.get());
    sim->addUpdatable(updatable.get());
    meter.reset();
    updatable.reset();
    EXPECT_TRUE(sim->getMeters().empty());
    EXPECT_EQ(sim->getUpdateList().size(), 1u);
    start();
    sim->runCircuit();
}

}  // namespace
