#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kernel/AnalogClock.h"
#include "kernel/MemberList.h"
#include "kernel/SimSnapshot.h"

class CircMatrix;
class CircuitGraph;
class SimMeter;
class SimSocket;
class SimStepWorker;
class SimTimerLoop;
class Updatable;
class eElement;
class eNode;

// The scheduler of the real-time engine, one per circuit.
//
// It holds the simulated clock (picoseconds), the lists through which it
// reaches every element, node, updatable, meter and socket, the event list,
// the queues of the settle procedure, the circuit matrix and the reactive
// clock. A run is paced against the wall clock in batches of step windows,
// one batch per 20 ms tick of a timer on a thread of its own; each batch runs
// on the step thread, one thread kept for all the batches of the Simulator.
//
// Threads:
//  - host thread: start, stop, pause, resume, speed; builds and changes the
//    circuit only while no step runs (before a start, or between a pause or
//    stop and the next resume);
//  - timer thread: every tick (timerEvent) and wait completion;
//  - step thread: runCircuit, and every element/node callback inside it;
//  - result pump: getSnapshot and the sample rings, under outputMutex.
//
// Lock order: outputMutex before snapshotMutex and before any ring's mutex;
// stateMutex is never taken while one of those is held; speedMutex alone.
class Simulator
{
public:
    // Run states (simState()).
    enum : int { kStopped = 0, kStarting = 2, kPaused = 3, kInterrupting = 4, kRunning = 5 };
    // Error codes reported (and stopping the run) at the next tick.
    enum : int {
        kErrorNone = 0,
        kErrorMatrix = 1,
        kErrorNullEvent = 2,
        kErrorLastEvent = 3,
        kErrorStepFailed = 4,
        kErrorStopRequested = 5
    };
    // Warning codes reported at the next tick.
    enum : int { kWarningNonLinear = 1, kWarningCircuitError = 2, kWarningAvr = 100 };

    // Bounds that keep host-controlled values from hanging or freezing a run.
    static constexpr std::int64_t kMaxBatchWindows = 1000000;
    static constexpr double kMaxSpeed = kMaxBatchWindows / 20.0;
    static constexpr double kMinSpeed = 1e-6;
    // Events run at one simulated instant before zero-delay re-queues are
    // pushed 1 ps on for the rest of the window (a zero-delay loop would
    // otherwise never let time move); warning 2 reports it.
    static constexpr std::uint64_t kMaxEventsPerInstant = 1000000;

    // The new Simulator becomes self().
    Simulator();
    ~Simulator();

    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The Simulator that elements, nodes and components reach: the newest
    // one built (none once it is destroyed).
    static Simulator* self() { return s_self.load(std::memory_order_acquire); }

    // --- Run control (host thread) ---
    // Called from inside a step (an element's runEvent, voltChanged or
    // updateStep), pauseSim and resumeSim do nothing and stopSim stops the
    // run at the next tick: the step cannot wait for itself. Called from
    // inside stopSim (an element's initialize), they do nothing.
    void startSim(bool startFlag = false);
    void stopSim();
    // Structural changes of a component (pins or inner elements made or
    // deleted) stop a run of the current Simulator first, running or paused;
    // nothing restarts it, the next start builds the nodes anew.
    static void stopCurrentRun();
    // Whether the current Simulator is in a run (starting, paused or
    // running). A setting changed outside a run applies at once; during one
    // the step takes it over at its next window.
    static bool runGoingOn();
    // Pauses a running run and waits for the step in progress. Returns true
    // when this call paused it, false when there was nothing to pause
    // (stopped, starting, or already paused). Use SimPause around changes.
    bool pauseSim();
    // Resumes a paused run; the next tick comes one period later.
    void resumeSim();
    void resetSim();
    // Builds one node per group of wired pins of the circuit graph.
    void createNodes();
    // The 20 ms tick (timer thread; the caller's thread in manual mode).
    void timerEvent();
    // One batch of step windows (the step thread; the caller's thread in
    // manual mode). Exceptions leave it; the step thread logs them.
    void runCircuit();

    // --- Scheduling seams (set before a start) ---
    // The circuit whose pins the node builder walks.
    void setCircuitGraph(CircuitGraph* graph) { m_graph = graph; }
    // Manual mode: no timer thread. startSim leaves the run in the running
    // state at once; the caller drives ticks with timerEvent() (which then
    // runs the batch on the caller's thread) or batches with runCircuit().
    void setManualTicks(bool manual) { m_manual = manual; }
    // The wall clock used for pacing, in milliseconds.
    void setWallClock(std::function<std::int64_t()> clock);

    // --- Events and lists ---
    void addEvent(std::uint64_t delay, eElement* element);
    void cancelEvent(eElement* element);
    void addElement(eElement* element);
    void removeElement(eElement* element);
    void addNode(eNode* node);
    void addUpdatable(Updatable* updatable);
    void removeUpdatable(Updatable* updatable);
    // A meter in the list twice is offered each of its due points twice.
    void addMeter(SimMeter* meter);
    void removeMeter(SimMeter* meter);
    void addSocket(SimSocket* socket);
    void removeSocket(SimSocket* socket);
    std::vector<SimMeter*> getMeters() const { return m_meterList; }
    // In the order they joined.
    const std::vector<eElement*>& getElementList() const { return m_elementList.members(); }
    const std::vector<eNode*>& getNodeList() const { return m_nodeList; }
    const std::vector<Updatable*>& getUpdateList() const { return m_updateList.members(); }

    // A count that moves whenever an element or node comes or goes, a pin
    // joins or leaves a node, or a pin is renamed: what a meter found by id
    // stays valid while it stands still.
    static std::uint64_t structureVersion() { return s_structureVersion.load(std::memory_order_acquire); }
    static void structureChanged() { s_structureVersion.fetch_add(1, std::memory_order_acq_rel); }

    // Writes the rows of the queued nodes and solves once; false when no
    // node was queued (then nothing is solved).
    bool rewriteChangedNodes();

    // --- Output sampling and snapshots ---
    // Registers an output element (once) and makes it a new status record
    // (at every call), in time proportional to the records of its id.
    void addOutputElement(eElement* element);
    // The element is no longer sampled, and the records its registrations
    // made leave the list; each is freed once no published snapshot lists
    // it any more. Time proportional to the records of its id.
    void removeOutputElement(eElement* element);
    void sampleOutputElements(std::uint64_t time);
    // Publishes the present lists as a new snapshot. The step's output
    // publishes only when a list changed since the last publication.
    void publishSnapshot();
    // The latest published snapshot; two empty lists before the first.
    SimSnapshot getSnapshot();
    // Held by the step while it samples, and by a reader of the rings.
    std::mutex& getOutputMutex() { return m_outputMutex; }
    // The output points of the Simulator's life so far, numbered from 1 as
    // they come (runs go on counting): the clock of the meters' cadences.
    // While the step samples the meters, the point being sampled.
    std::uint64_t outputPoints() const { return m_outputPoints.load(std::memory_order_acquire); }
    // A meter's cadence or records changed (any thread): at the next output
    // point the step asks every meter when it is due again, and publishes
    // the meters' records anew.
    void meterChanged();
    // The status records in registration order.
    std::vector<std::shared_ptr<ElementStatus>> getStatusList() const;
    std::size_t getKeptSnapshotCount();

    // --- Values of the run ---
    int simState() const { return m_state.load(); }
    std::uint64_t getSimTime() const { return m_simTime.load(std::memory_order_relaxed); }
    std::uint64_t getReactiveStep() const { return m_clock.getStep(); }
    AnalogClock& getClock() { return m_clock; }
    CircMatrix* getMatrix() { return m_matrix.get(); }
    bool getStartFlag() const { return m_startFlag; }
    int getSlopeSteps() const { return m_slopeSteps; }

    // Cleared by a non-linear element whose operating point still moves
    // (step thread only).
    bool isConverged() const { return m_converged; }
    void setConverged(bool converged) { m_converged = converged; }

    // Speed factor: a batch runs int(20 x speed) windows, at least one.
    // Values are kept within [kMinSpeed, kMaxSpeed]; NaN is refused.
    void setSpeed(double speed);
    double getSpeed();
    // The factor for the host's integer speed setting s: s / 10 for 1..30,
    // 3 e^((s - 30) / 10) otherwise.
    static double speedFromSetting(int setting);
    void setCurrentModelEnable(bool enable);
    bool isCurrentModelEnabled() const { return m_currentModelEnable.load(); }
    // Non-linear passes allowed before the warning; 0 = no limit. Callback
    // passes are bounded by the node count whatever this limit is.
    void setNlLimit(std::uint32_t limit) { m_nlLimit = limit; }
    std::uint32_t getNlLimit() const { return m_nlLimit; }

    void setErrorCode(int code) { m_errorCode.store(code); }
    int getErrorCode() const { return m_errorCode.load(); }
    void setWarningCode(int code) { m_warningCode.store(code); }
    int getWarningCode() const { return m_warningCode.load(); }
    int getTimerPeriod() const { return m_timerPeriod; }

private:
    friend class eNode;

    // How a settle ended. LimitReached: a pass limit ended it and the window
    // goes on; the non-linear limit leaves that moment unsampled, the limit
    // on callback passes (a logic loop that never settles) samples it.
    enum class Settle { Settled, LimitReached, Interrupted };

    // The windows of one batch: int(20 x speed), at least 1.
    std::int64_t batchWindows();
    // One step window: the updatables, a settle, then the events of one
    // reactive step. False when the batch ends before the events (a settle
    // was interrupted, or the run left the running state).
    bool runWindow();
    // Runs the queued events up to `end` in time order, settling after each
    // instant, then moves time to `end`; an interrupted settle or a run that
    // left the running state stops it where it is.
    void runEventsUntil(std::uint64_t end);
    Settle settle();
    void walkQueue(eElement*& head);
    void output();
    void setSimTime(std::uint64_t time);
    void runStep();
    void waitForStep();
    bool onStepThread() const;
    bool onStoppingThread() const;
    // Gathers the meters' records into m_meterRecords.
    void gatherMeterRecords();
    void publishGathered();
    // One output point's meter samples: the meters due at it, in meter-list
    // order (under outputMutex).
    void sampleMeters(std::uint64_t time);
    // Publishes a snapshot when the meters' records or the status records
    // changed since the last publication.
    void publishChangedLists();

    // Wait completions on the timer thread.
    void onStartTimer(bool cancelled);
    void onTick(bool ok);
    void onTimer(bool ok, bool cancelled, const std::string& message);

    static std::atomic<Simulator*> s_self;
    static std::atomic<std::uint64_t> s_structureVersion;

    // Held while samples are written and while a reader reads the rings.
    std::mutex m_outputMutex;

    // --- Step-thread data: changed only by the step, or by the host while no
    // step runs (construction, start, or between a pause/stop and resume).
    eElement* m_eventList = nullptr;
    std::unique_ptr<CircMatrix> m_matrix;
    std::unordered_map<int, std::string> m_errorTexts;
    std::unordered_map<int, std::string> m_warningTexts;
    std::vector<eNode*> m_nodeList;  // owned
    eNode* m_changedNodes = nullptr;
    eElement* m_callbackQueue = nullptr;
    eElement* m_nonLinearQueue = nullptr;
    // Read whole through the const getters, which close the list's holes
    // first; startSim and resumeSim close them before a step may run, so
    // while one runs nothing writes them.
    mutable MemberList<eElement> m_elementList;
    // The status records of one id, in registration order; every output
    // element of that id writes into each of them.
    struct IdRecords
    {
        std::vector<ElementStatus*> records;
        int elements = 0;  // output elements registered under the id
    };
    // One output element, in registration order.
    struct OutputEntry
    {
        eElement* element;
        IdRecords* id;
    };
    // Where an output element sits in the lists.
    struct OutputPlace
    {
        std::list<OutputEntry>::iterator entry;
        std::vector<std::list<std::shared_ptr<ElementStatus>>::iterator> records;  // those its registrations made
    };
    std::list<OutputEntry> m_outputElements;
    std::unordered_map<eElement*, OutputPlace> m_outputPlaces;
    std::unordered_map<std::string, IdRecords> m_recordsById;
    mutable MemberList<Updatable> m_updateList;
    std::vector<SimSocket*> m_socketList;
    std::vector<SimMeter*> m_meterList;
    std::list<std::shared_ptr<ElementStatus>> m_statusList;  // the records, in registration order
    // The record list changed since the last publication.
    bool m_statusesChanged = true;
    // The record list as last published; it shares the ownership of its
    // records, so a removed record lives as long as a snapshot lists it.
    std::shared_ptr<const std::vector<ElementStatus*>> m_statusView;
    // Step thread only: the meters' records as last gathered, and the
    // published list they were last equal to.
    std::vector<MeterData*> m_meterRecords;
    std::shared_ptr<const std::vector<MeterData*>> m_publishedMeters;
    // The meters' next due points (step thread only), a heap whose top is
    // the earliest, meters due at one point in meter-list order.
    struct MeterDue
    {
        std::uint64_t point;
        std::size_t order;  // place in m_meterList
        SimMeter* meter;
    };
    std::vector<MeterDue> m_meterSchedule;
    std::atomic<std::uint64_t> m_outputPoints{0};  // written by the step only
    // Raised by a change of the meter list or of a meter; the step takes
    // them at its next output point: the schedule is made anew, the records
    // gathered and published.
    std::atomic<bool> m_meterScheduleStale{true};
    std::atomic<bool> m_meterRecordsStale{true};
    CircuitGraph* m_graph = nullptr;

    // --- Run state, guarded by m_stateMutex for every change.
    std::mutex m_stateMutex;
    std::atomic<int> m_state{kStopped};
    int m_savedState = kStopped;
    // The start is complete and its wait armed: the first batch may begin on
    // the timer thread at any moment, so a pause must hold it back.
    bool m_startArmed = false;

    // --- Speed and current model, guarded by m_speedMutex.
    std::mutex m_speedMutex;
    double m_speed = 1.0;
    std::atomic<bool> m_currentModelEnable{true};

    bool m_startFlag = false;
    bool m_converged = false;
    std::atomic<int> m_errorCode{kErrorNone};
    std::atomic<int> m_warningCode{0};
    int m_timerPeriod = 20;
    int m_slopeSteps = 0;
    std::uint32_t m_nlCounter = 0;
    std::uint32_t m_nlLimit = 100000;
    std::atomic<std::uint64_t> m_simTime{1};
    std::uint64_t m_instantEvents = 0;
    bool m_zeroDelayCapped = false;
    std::uint64_t m_lastOutputTime = 0;
    std::uint64_t m_lastNotifyTime = 0;
    std::int64_t m_lastWallMs = 0;
    std::function<std::int64_t()> m_wallClock;

    AnalogClock m_clock;

    // --- Published snapshots, guarded by m_snapshotMutex.
    std::mutex m_snapshotMutex;
    SimSnapshot m_snapshots[2];
    int m_activeSnapshot = 0;
    std::vector<SimSnapshot> m_keptSnapshots;

    // --- Timer thread and step thread, guarded by m_stateMutex.
    bool m_manual = false;
    std::unique_ptr<SimTimerLoop> m_timerLoop;
    // Runs the batches, one thread for the whole run; made at the first.
    std::unique_ptr<SimStepWorker> m_stepWorker;
    // The thread running a batch, while one runs, and the thread running
    // stopSim, while it runs: run controls they call must not wait on them.
    std::atomic<std::thread::id> m_stepThread{};
    std::atomic<std::thread::id> m_stoppingThread{};
};

// Pauses a running run for the life of the guard and resumes it afterwards,
// but only if this guard paused it: a change made while the host holds the
// run paused leaves it paused. For host-thread setters that re-stamp.
class SimPause
{
public:
    explicit SimPause(Simulator* sim = Simulator::self()) : m_sim(sim), m_paused(sim != nullptr && sim->pauseSim()) {}
    ~SimPause()
    {
        if (m_paused)
            m_sim->resumeSim();
    }
    SimPause(const SimPause&) = delete;
    SimPause& operator=(const SimPause&) = delete;

private:
    Simulator* m_sim;
    bool m_paused;
};
