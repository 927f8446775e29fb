// Run control of the Simulator: node creation from the circuit graph, the
// start sequence, the timer thread, pause/resume/stop, the tick's error and
// warning reports, and the bounds on host-controlled values.

#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "common/Eventually.h"

#include "KernelDoubles.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "kernel/eResistor.h"

namespace {

using namespace std::chrono_literals;

// Records how the node builder drives a seed pin.
class RecordingPin : public TestPin
{
public:
    using TestPin::TestPin;
    // Logs the node index it is given before delegating, so `calls` records both the order of the
    // two calls and the index the node builder passes.
    void registerEnode(eNode* node, int n) override
    {
        calls.push_back("register " + std::to_string(n));
        TestPin::registerEnode(node, n);
    }
    void assignEnode(eNode* node, int n) override
    {
        calls.push_back("assign " + std::to_string(n));
        TestPin::assignEnode(node, n);
    }
    // Calls in the order they arrived; it stays empty for a pin that the builder never drives
    // directly.
    std::vector<std::string> calls;
};

// A circuit graph with two pins, A-0 and B-0; `findPin` returns `b` for any id other than "A-0".
class RecordingGraph : public CircuitGraph
{
public:
    std::vector<std::string> pinIds() const override { return {"A-0", "B-0"}; }
    ePin* findPin(const std::string& id) const override { return id == "A-0" ? a.get() : b.get(); }
    // The test expects -1 in both recorded calls, whatever numbers these pins are built with.
    std::unique_ptr<RecordingPin> a = std::make_unique<RecordingPin>("A-0", 4, nullptr);
    std::unique_ptr<RecordingPin> b = std::make_unique<RecordingPin>("B-0", 7, nullptr);
};

using SimulatorTest = KernelTest;

// A second Simulator becomes `self()` even while the fixture's one exists. A fresh one is stopped
// at time 1, and its element and update lists each hold only the clock.
TEST_F(SimulatorTest, FreshSimulatorDefaults)
{
    Simulator fresh;
    EXPECT_EQ(Simulator::self(), &fresh);
    EXPECT_EQ(fresh.simState(), Simulator::kStopped);
    EXPECT_EQ(fresh.getSimTime(), 1u);
    EXPECT_EQ(fresh.getSpeed(), 1.0);
    EXPECT_EQ(fresh.getNlLimit(), 100000u);
    EXPECT_EQ(fresh.getTimerPeriod(), 20);
    EXPECT_TRUE(fresh.isCurrentModelEnabled());
    ASSERT_EQ(fresh.getElementList().size(), 1u);
    EXPECT_EQ(fresh.getElementList()[0], &fresh.getClock());
    ASSERT_EQ(fresh.getUpdateList().size(), 1u);
    EXPECT_EQ(fresh.getUpdateList()[0], static_cast<Updatable*>(&fresh.getClock()));
}

// Pins that have no wires seed no node, and the log still reports the count line with zero nodes
// and zero pins.
TEST_F(SimulatorTest, UnwiredPinsMakeNoNodes)
{
    circuit.addPin("R1-0");
    circuit.addPin("R1-1");
    start();
    EXPECT_TRUE(sim->getNodeList().empty());
    EXPECT_NE(out.text().find("\ncreateNodes...\nCreated      0\teNodes   0  Pins\n"), std::string::npos);
}

// The node's id takes index 0 ("eNodeSim-0") while its number counts from 1, and both wired pins
// point at it.
TEST_F(SimulatorTest, OneWireMakesOneNodeForBothPins)
{
    TestPin* a = circuit.addPin("R1-1", 1);
    TestPin* b = circuit.addPin("R2-0", 0);
    TestCircuit::wire(a, b);
    start();
    ASSERT_EQ(sim->getNodeList().size(), 1u);
    eNode* node = sim->getNodeList()[0];
    EXPECT_EQ(node->getId(), "eNodeSim-0");
    EXPECT_EQ(node->getNumber(), 1);
    EXPECT_EQ(a->getNode(), node);
    EXPECT_EQ(b->getNode(), node);
    EXPECT_NE(out.text().find("--------------createNode 1eNodeSim-0\n"), std::string::npos);
    EXPECT_NE(out.text().find("Created      1\teNodes   2  Pins\n"), std::string::npos);
}

// Only A-0 is driven, with "register -1" before "assign -1". B-0 is reached through A's node, so
// it gets no direct call.
TEST_F(SimulatorTest, SeedPinIsRegisteredThenAssignedWithNoIndex)
{
    RecordingGraph graph;
    TestCircuit::wire(graph.a.get(), graph.b.get());
    sim->setCircuitGraph(&graph);
    start();
    EXPECT_EQ(graph.a->calls, (std::vector<std::string>{"register -1", "assign -1"}));
    EXPECT_TRUE(graph.b->calls.empty());  // visited through A's node
}

// `nodes` is the expected node count. `pinsOnNode` is the pin count of the first node and is
// checked only when a node exists.
struct SeedCase
{
    const char* name;
    const char* first;
    const char* second;
    bool firstBus;
    bool secondBus;
    std::size_t nodes;
    std::size_t pinsOnNode;
};

// gtest uses this to print a failing case as its name, its two pin ids and which of them are bus
// pins.
void PrintTo(const SeedCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.first << (c.firstBus ? " (bus)" : "") << ", " << c.second
        << (c.secondBus ? " (bus)" : "");
}

class SeedTest : public KernelTest, public ::testing::WithParamInterface<SeedCase>
{
};

// Junction pins ("Node...") and bus pins never start a node; a plain pin
// wired to a bus pin starts one that the bus pin does not join.
TEST_P(SeedTest, OnlyPlainWiredPinsSeedNodes)
{
    TestPin* a = circuit.addPin(GetParam().first);
    TestPin* b = circuit.addPin(GetParam().second);
    a->bus = GetParam().firstBus;
    b->bus = GetParam().secondBus;
    TestCircuit::wire(a, b);
    start();
    ASSERT_EQ(sim->getNodeList().size(), GetParam().nodes);
    // With no node there is no first node to look at, so the pin count is skipped.
    if (GetParam().nodes > 0) {
        EXPECT_EQ(sim->getNodeList()[0]->getPins().size(), GetParam().pinsOnNode);
    }
}

// "junctionAndPin" gives one node of two pins: the plain pin seeds it and the junction joins.
// "busAndPlain" gives one node holding only the plain pin.
INSTANTIATE_TEST_SUITE_P(Pins, SeedTest,
                         ::testing::Values(SeedCase{"plain", "P-0", "Q-0", false, false, 1, 2},
                                           SeedCase{"junctions", "Node-1-0", "Node-2-0", false, false, 0, 0},
                                           SeedCase{"junctionAndPin", "Node-1-0", "P-0", false, false, 1, 2},
                                           SeedCase{"buses", "P-0", "Q-0", true, true, 0, 0},
                                           SeedCase{"busAndPlain", "P-0", "Q-0", true, false, 1, 1}),
                         tarnek_test::named_by(&SeedCase::name));

// Pins are added in the prefix order d, b, c, a, but nodes follow the sorted pin ids. a1/a2 get
// eNodeSim-0 and b2 gets eNodeSim-1; the d pair has index 3, so its number is 4.
TEST_F(SimulatorTest, NodesAreNumberedInSortedPinIdOrder)
{
    for (const char* prefix : {"d", "b", "c", "a"}) {
        TestPin* x = circuit.addPin(std::string(prefix) + "1");
        TestPin* y = circuit.addPin(std::string(prefix) + "2");
        TestCircuit::wire(x, y);
    }
    start();
    ASSERT_EQ(sim->getNodeList().size(), 4u);
    EXPECT_EQ(circuit.pin("a1")->getNode()->getId(), "eNodeSim-0");
    EXPECT_EQ(circuit.pin("b2")->getNode()->getId(), "eNodeSim-1");
    EXPECT_EQ(circuit.pin("d1")->getNode()->getNumber(), 4);
}

// The socket is added twice, yet each start records one flag, so the second add changes nothing.
// The second start builds a new node list, and pin `a` must point into that list.
TEST_F(SimulatorTest, StartRefreshesSocketsAndRebuildsNodesOfTheLastRun)
{
    TestSocket socket;
    sim->addSocket(&socket);
    sim->addSocket(&socket);
    TestPin* a = circuit.addPin("P-0");
    TestPin* b = circuit.addPin("Q-0");
    TestCircuit::wire(a, b);
    start();
    EXPECT_EQ(socket.flags, std::vector<int>{1});
    sim->stopSim();
    start();
    EXPECT_EQ(socket.flags, (std::vector<int>{1, 1}));
    ASSERT_EQ(sim->getNodeList().size(), 1u);
    EXPECT_EQ(a->getNode(), sim->getNodeList()[0]);
    sim->removeSocket(&socket);
}

// The clock is initialised before R1 because it heads the element list, and all elements come
// before any node.
TEST_F(SimulatorTest, StartInitialisesElementsAndNodesInListOrder)
{
    TestPin* a = circuit.addPin("P-0");
    TestPin* b = circuit.addPin("Q-0");
    TestCircuit::wire(a, b);
    eResistor r("R1");
    start();
    EXPECT_NE(out.text().find("\nStarting Circuit Simulation...\n"), std::string::npos);
    EXPECT_NE(out.text().find("Initializing 2\teElements \ninitializing  AnalogClock\ninitializing  R1\n"
                              "Initializing 1\teNodes\ninitializing  eNodeSim-0\n"),
              std::string::npos);
    EXPECT_NE(out.text().find("\nCircuit Matrix looks good\n    Simulation Running... \n"), std::string::npos);
}

// Stop sets node voltages back to 0 and calls each updatable once more (`updates + 1`), but keeps
// the sim time. After a stop, `pauseSim` returns false and `resumeSim` leaves the state stopped.
TEST_F(SimulatorTest, StopResetsVoltagesAndElementsButKeepsTime)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("g"));
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 1.0);
    CountingUpdatable updatable;
    sim->addUpdatable(&updatable);
    std::vector<std::string> log;
    EventProbe probe("E", &log);
    start();
    sim->addEvent(50000000, &probe);
    sim->runCircuit();
    sim->runCircuit();
    ASSERT_NE(a->getNode()->getVolt(), 0);
    const std::uint64_t time = sim->getSimTime();
    const int updates = updatable.calls;
    // Clearing here leaves only the stop's own message for the exact comparison below.
    out.clear();

    EXPECT_TRUE(Simulator::runGoingOn());
    sim->stopSim();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    EXPECT_FALSE(Simulator::runGoingOn());
    EXPECT_EQ(out.text(), "\n    Simulation Stopped ");
    EXPECT_EQ(a->getNode()->getVolt(), 0);
    EXPECT_EQ(sim->getSimTime(), time);
    EXPECT_EQ(updatable.calls, updates + 1);
    EXPECT_FALSE(sim->pauseSim());
    sim->resumeSim();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    sim->removeUpdatable(&updatable);
}

// A pause made around a change (SimPause) never resumes a run the host
// paused; on a running run it pauses and resumes.
TEST_F(SimulatorTest, PausesNest)
{
    // A nested SimPause on a run that is already paused leaves it paused; only the outermost one
    // resumes the run.
    start();
    {
        SimPause change(sim.get());
        EXPECT_EQ(sim->simState(), Simulator::kPaused);
        EXPECT_TRUE(Simulator::runGoingOn());
        {
            SimPause inner(sim.get());
            EXPECT_EQ(sim->simState(), Simulator::kPaused);
        }
        EXPECT_EQ(sim->simState(), Simulator::kPaused);
    }
    EXPECT_EQ(sim->simState(), Simulator::kRunning);

    ASSERT_TRUE(sim->pauseSim());
    // A second pause on a paused run returns false. The SimPause that follows then leaves the
    // host's pause standing when it ends.
    EXPECT_FALSE(sim->pauseSim());
    {
        SimPause change(sim.get());
    }
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    sim->resumeSim();
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    sim->resumeSim();  // not paused: nothing
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
}

// `report` is the exact stderr text for `code`. Code 99 prints nothing but still stops the run.
struct ErrorCase
{
    int code;
    const char* report;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << "code " << c.code;
}

class ErrorCodeTest : public KernelTest, public ::testing::WithParamInterface<ErrorCase>
{
};

// One tick runs normally first; the tick after the error code is set stops the run, and later
// ticks leave the time where it was.
TEST_P(ErrorCodeTest, TickStopsTheRunAndReportsTheError)
{
    start();
    sim->timerEvent();
    // The capture begins after the first tick, so only the error report is compared.
    StderrCapture err;
    sim->setErrorCode(GetParam().code);
    sim->timerEvent();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    EXPECT_EQ(err.text(), GetParam().report);
    const std::uint64_t time = sim->getSimTime();
    sim->timerEvent();  // no further ticks act
    EXPECT_EQ(sim->getSimTime(), time);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorCodeTest,
                         ::testing::Values(ErrorCase{1, "Error:Could not solve Matrix\n"},
                                           ErrorCase{2, "Error:Add Event: NULL free event\n"},
                                           ErrorCase{3, "Error:LAST_SIM_EVENT reached\n"}, ErrorCase{99, ""}),
                         tarnek_test::named_by(&ErrorCase::code));

// The failing step is logged once; the next tick stops the run that failed,
// not the newest Simulator.
TEST_F(SimulatorTest, ExceptionInAStepStopsThatRunOnly)
{
    // The event throws every time it runs; `runs` shows that it ran only once.
    EventProbe failing("E", nullptr);
    failing.onEvent = [](EventProbe&) { throw std::runtime_error("boom"); };
    start();
    sim->addEvent(10, &failing);

    // `newer` now answers `self()`. The test checks that the failing Simulator stops itself and
    // leaves `newer` running.
    Simulator newer;
    newer.setManualTicks(true);
    newer.startSim(false);
    ASSERT_EQ(Simulator::self(), &newer);

    StderrCapture err;
    sim->timerEvent();
    EXPECT_EQ(err.text(), "Error: simulation step failed: boom\n");
    // This second tick stops the failed run without logging the failure again.
    sim->timerEvent();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    EXPECT_EQ(newer.simState(), Simulator::kRunning);
    EXPECT_EQ(err.text(), "Error: simulation step failed: boom\n");
    EXPECT_EQ(failing.runs, 1);
}

// With a pass limit of 1, the nonlinear device exhausts the passes on the first step. The warning
// code is set at that tick and printed at the next. "Running" comes ten ticks after the print,
// while the state stays running throughout.
TEST_F(SimulatorTest, WarningIsReportedOnceAndRunningTenTicksLater)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("g"));
    NonLinearDouble device("D1", circuit.terminal("D1-0", "a"), 1);
    sim->setNlLimit(1);
    start();
    StderrCapture err;
    sim->timerEvent();  // the step reaches the pass limit
    EXPECT_EQ(sim->getWarningCode(), Simulator::kWarningNonLinear);
    EXPECT_EQ(err.text(), "");
    sim->timerEvent();
    EXPECT_EQ(err.text(), "NonLinear Not Converging\n");
    out.clear();
    for (int tick = 0; tick < 9; ++tick)
        sim->timerEvent();
    EXPECT_EQ(out.text().find("Running"), std::string::npos);
    sim->timerEvent();
    EXPECT_EQ(out.text(), "Running\n");
    EXPECT_EQ(err.text(), "NonLinear Not Converging\n");
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
}

// `kept` is the speed `getSpeed` should return after `setSpeed(requested)`.
struct SpeedCase
{
    double requested;
    double kept;
};

void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << "speed " << c.requested;
}

class SpeedTest : public KernelTest, public ::testing::WithParamInterface<SpeedCase>
{
};

// A batch runs int(20 x speed) windows: the speed stays finite and positive
// and the batch between one and kMaxBatchWindows windows.
TEST_P(SpeedTest, SpeedStaysWithinItsBounds)
{
    // A NaN request is rejected with a message naming `Simulator::setSpeed`, and the speed stays
    // at its default of 1.0.
    StderrCapture err;
    sim->setSpeed(GetParam().requested);
    EXPECT_EQ(sim->getSpeed(), GetParam().kept);
    if (std::isnan(GetParam().requested)) {
        EXPECT_NE(err.text().find("Simulator::setSpeed"), std::string::npos);
    }
}

// Zero and negative requests clamp to kMinSpeed. 1e300 and infinity clamp to kMaxSpeed. NaN leaves
// the speed unchanged.
INSTANTIATE_TEST_SUITE_P(Values, SpeedTest,
                         ::testing::Values(SpeedCase{2.5, 2.5}, SpeedCase{0.0, Simulator::kMinSpeed},
                                           SpeedCase{-3.0, Simulator::kMinSpeed},
                                           SpeedCase{1e300, Simulator::kMaxSpeed},
                                           SpeedCase{HUGE_VAL, Simulator::kMaxSpeed}, SpeedCase{std::nan(""), 1.0}),
                         tarnek_test::named_by(&SpeedCase::requested));

// From 1 to 30 the factor is setting/10, so 10 gives 1.0. Above 30 it grows as
// 3·e^((setting−30)/10): 31 gives 3e^0.1 ≈ 3.32 and 100 gives 3e^7.
TEST(SimulatorSpeed, SettingMapsToTheSpeedFactor)
{
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(0), 3.0 * std::exp(-3.0));
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(1), 0.1);
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(10), 1.0);
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(30), 3.0);
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(31), 3.0 * std::exp(0.1));
    EXPECT_DOUBLE_EQ(Simulator::speedFromSetting(100), 3.0 * std::exp(7.0));
}

// --- With the timer thread -------------------------------------------------

class TimedSimulatorTest : public KernelTest
{
protected:
    // Turning manual ticks off and leaving the wall clock empty lets the Simulator's own timer
    // thread drive the run on system time.
    TimedSimulatorTest()
    {
        sim->setManualTicks(false);
        sim->setWallClock({});  // the system clock
    }
};

TEST_F(TimedSimulatorTest, RunsPausesResumesAndStopsOnItsTimerThread)
{
    // Queues its first event while the run starts, then every 1000 ps.
    struct Ticker : EventProbe
    {
        // Each run queues the next one 1000 ps later, so the event keeps firing for as long as the
        // run goes on.
        Ticker() : EventProbe("T", nullptr)
        {
            onEvent = [](EventProbe& self) { Simulator::self()->addEvent(1000, &self); };
        }
        void stamp() override { Simulator::self()->addEvent(1000, this); }
    } ticker;
    // A pause while starting does nothing: the run still starts.
    struct PausingElement : eElement
    {
        PausingElement() : eElement("P") {}
        // `pauseSim` returns false during kStarting, so `paused` stays false and the run still
        // starts.
        void initialize() override
        {
            if (Simulator::self()->simState() == Simulator::kStarting)
                paused = paused || Simulator::self()->pauseSim();
        }
        bool paused = false;
    } pausing;

    sim->startSim(false);
    EXPECT_FALSE(pausing.paused);
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > 3000000; }));
    EXPECT_EQ(sim->simState(), Simulator::kRunning);

    ASSERT_TRUE(sim->pauseSim());
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    const std::uint64_t paused = sim->getSimTime();
    // Time stays fixed for 60 ms, which shows the pause holds the timer thread and does not just
    // slow it.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(sim->getSimTime(), paused);

    sim->resumeSim();
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > paused; }));

    sim->stopSim();
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    // After the stop, time must not advance again even with the timer thread's period elapsing
    // several times.
    const std::uint64_t stopped = sim->getSimTime();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(sim->getSimTime(), stopped);
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    EXPECT_GT(ticker.runs, 0);
}

// What the host thread may do while a run goes on: setters that re-stamp
// pause around the change, the speed and current-model flag go through their
// lock, and change requests through the elements' atomic flag.
TEST_F(TimedSimulatorTest, HostUpdatesDuringARunKeepItRunning)
{
    // A resistor to ground fed by a current source, with a capacitor to ground on the same
    // terminal "a".
    TestPin* a = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, a);
    r.setEpin(1, groundPin("gr"));
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 1e-3);
    TestCapacitor c("C1", 1e-9);
    c.setEpin(0, circuit.terminal("C1-0", "a"));
    c.setEpin(1, groundPin("gc"));
    sim->setSpeed(50);
    sim->startSim(false);
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > 1; }));

    // Each round alternates every host-side value. The last round, i = 19, leaves the resistance
    // at 1000 + 100 × 1 = 1100, which is checked at the end.
    for (int i = 0; i < 20; ++i) {
        r.setResSafe(1000 + 100 * (i % 2));
        sim->setSpeed(i % 2 ? 50 : 20);
        sim->setCurrentModelEnable(i % 2 == 0);
        // The change request goes through the element's flag, with no pause around it.
        c.changed = true;
        {
            // The clock divider is changed only inside a SimPause, and the state must read running
            // again once it ends.
            SimPause change(sim.get());
            sim->getClock().setDivider(1 + i % 2);
        }
        EXPECT_EQ(sim->simState(), Simulator::kRunning);
        std::this_thread::sleep_for(2ms);
    }
    const std::uint64_t before = sim->getSimTime();
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > before; }));
    sim->stopSim();
    EXPECT_DOUBLE_EQ(r.getRes(), 1100);
}

// Run controls used from inside a step cannot wait for the step: a pause
// there does nothing and a stop takes effect at the next tick.
TEST_F(TimedSimulatorTest, RunControlsFromInsideAStepDoNotLockUp)
{
    // Counts the steps that saw the run paused from inside their own SimPause; the test expects
    // zero.
    std::atomic<int> pausedFromStep{0};
    struct Stopper : eElement
    {
        explicit Stopper(std::atomic<int>* paused) : eElement("S"), paused(paused) {}
        // The event is queued while stamping, 2000000 ps into the run.
        void stamp() override { Simulator::self()->addEvent(2000000, this); }
        void runEvent() override
        {
            {
                // A SimPause inside a step does not pause, so the state check fails and the
                // counter stays 0.
                SimPause change;
                if (Simulator::self()->simState() == Simulator::kPaused)
                    ++*paused;
            }
            Simulator::self()->stopSim();
        }
        std::atomic<int>* paused;
    } stopper(&pausedFromStep);

    StderrCapture err;
    sim->startSim(false);
    ASSERT_TRUE(eventually([&] { return sim->simState() == Simulator::kStopped; }));
    sim->stopSim();  // waits for the tick's stop to finish
    EXPECT_EQ(pausedFromStep.load(), 0);
    EXPECT_EQ(err.text(), "");
}

// `initialize` runs at start (state not stopped, so it returns) and again during the stop. In that
// second call the SimPause and `stopSim` do nothing, so `calls` ends at 1 and the state stays
// stopped.
TEST_F(SimulatorTest, RunControlsFromInitializeDuringAStopDoNothing)
{
    struct Resetter : eElement
    {
        Resetter() : eElement("X") {}
        void initialize() override
        {
            if (Simulator::self()->simState() != Simulator::kStopped)
                return;  // the start's initialisation
            SimPause change;
            Simulator::self()->stopSim();
            ++calls;
        }
        int calls = 0;
    } resetter;
    start();
    sim->stopSim();
    EXPECT_EQ(resetter.calls, 1);
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
}

// Stopping straight after each start must leave no timer thread that later runs the Simulator
// again; the 60 ms wait checks for one.
TEST_F(TimedSimulatorTest, StopRightAfterStartLeavesTheRunStopped)
{
    for (int i = 0; i < 20; ++i) {
        sim->startSim(false);
        sim->stopSim();
        EXPECT_EQ(sim->simState(), Simulator::kStopped);
    }
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
}

// Once startSim has returned, the first batch may begin on the timer thread
// at any moment: a host setter's pause must hold it back even then, and the
// run goes on after the resume.
TEST_F(TimedSimulatorTest, PauseRightAfterStartHoldsTheFirstBatch)
{
    // The pause follows `startSim` at once, so it races the first batch on the timer thread; it
    // must still succeed in every round.
    for (int i = 0; i < 20; ++i) {
        sim->startSim(false);
        ASSERT_TRUE(sim->pauseSim()) << "round " << i;
        EXPECT_EQ(sim->simState(), Simulator::kPaused);
        sim->resumeSim();
        EXPECT_EQ(sim->simState(), Simulator::kRunning);
        const std::uint64_t resumed = sim->getSimTime();
        ASSERT_TRUE(eventually([&] { return sim->getSimTime() > resumed; })) << "round " << i;
        sim->stopSim();
    }
}

// Destroying the Simulator mid-run must end its threads and clear `self()` to null.
TEST_F(TimedSimulatorTest, DestroyingARunningSimulatorEndsItsThreads)
{
    sim->startSim(false);
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > 1; }));
    sim.reset();
    EXPECT_EQ(Simulator::self(), nullptr);
}

}  // namespace
