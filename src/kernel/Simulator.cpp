// Run control of the Simulator: construction, start, the timer tick, pause,
// resume, stop, and the values the circuit header sets.

#include "kernel/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <unordered_set>

#include "kernel/CircMatrix.h"
#include "kernel/CircuitGraph.h"
#include "kernel/SimSocket.h"
#include "kernel/SimStepWorker.h"
#include "kernel/SimTimerLoop.h"
#include "kernel/eElement.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "utils/utils.h"

std::atomic<Simulator*> Simulator::s_self{nullptr};
std::atomic<std::uint64_t> Simulator::s_structureVersion{0};

namespace {

std::int64_t system_clock_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Simulator::Simulator() : m_wallClock(system_clock_ms), m_clock(this), m_timerLoop(std::make_unique<SimTimerLoop>())
{
    s_self.store(this, std::memory_order_release);
    m_matrix = std::make_unique<CircMatrix>();

    m_elementList.add(&m_clock);
    m_updateList.add(&m_clock);

    m_errorTexts = {{kErrorNone, ""},
                    {kErrorMatrix, "Could not solve Matrix"},
                    {kErrorNullEvent, "Add Event: NULL free event"},
                    {kErrorLastEvent, "LAST_SIM_EVENT reached"}};
    m_warningTexts = {{kWarningNonLinear, "NonLinear Not Converging"},
                      {kWarningCircuitError, "Probably Circuit Error"},
                      {kWarningAvr, "AVR crashed !!!"}};
    resetSim();
    m_converged = false;
}

Simulator::~Simulator()
{
    {
        // A batch in progress ends at its next state check.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_state = kStopped;
    }
    m_timerLoop.reset();   // stops the loop and joins the timer thread
    m_stepWorker.reset();  // lets the last batch finish and ends its thread

    // Nothing may reach this Simulator through the program-wide pointers
    // once it is gone (elements and meters of its circuit are destroyed after
    // it and look for it there).
    Simulator* expected = this;
    s_self.compare_exchange_strong(expected, nullptr);

    for (eNode* node : m_nodeList) {
        node->detachPins();
        delete node;
    }
    m_nodeList.clear();
    m_matrix.reset();
}

void Simulator::setWallClock(std::function<std::int64_t()> clock)
{
    m_wallClock = clock ? std::move(clock) : std::function<std::int64_t()>(system_clock_ms);
}

void Simulator::resetSim()
{
    m_state = kStopped;
    m_errorCode = kErrorNone;
    m_warningCode = 0;
    setSimTime(1);
    m_nlCounter = 0;
    m_eventList = nullptr;
    m_nonLinearQueue = nullptr;
    m_changedNodes = nullptr;
    m_callbackQueue = nullptr;
    m_lastNotifyTime = 0;
}

void Simulator::startSim(bool startFlag)
{
    resetSim();
    m_startFlag = startFlag;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_state = kStarting;
    }
    std::cout << "\nStarting Circuit Simulation..." << std::endl;

    for (SimSocket* socket : m_socketList)
        socket->refreshConnections(1);

    createNodes();

    std::cout << "Initializing " << m_elementList.size() << "\teElements " << std::endl;
    // Event times are cleared before any element initialises, so an event
    // one element queues for another is not lost.
    m_elementList.forEach([](eElement* element) { element->m_eventTime = 0; });
    m_elementList.forEach([](eElement* element) {
        std::cout << "initializing  " << element->getId() << std::endl;
        element->initialize();
        element->m_pending = false;
    });

    std::cout << "Initializing " << m_nodeList.size() << "\teNodes" << std::endl;
    for (std::size_t i = 0; i < m_nodeList.size(); ++i) {
        eNode* node = m_nodeList[i];
        node->m_number = static_cast<int>(i) + 1;
        node->reset();
        std::cout << "initializing  " << node->getId() << std::endl;
    }

    m_elementList.forEach([](eElement* element) { element->stamp(); });

    m_matrix->createMatrix(m_nodeList);
    // Elements that left while they were initialised left holes: a step
    // only reads the lists.
    m_elementList.compact();
    m_updateList.compact();

    std::cout << "\nCircuit Matrix looks good"
              << "\n    Simulation Running... " << std::endl;

    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_manual) {
        m_state = kRunning;
        return;
    }
    m_startArmed = true;
    m_timerLoop->startExpired([this](SimTimerLoop::WaitResult result, const std::string&) {
        onStartTimer(result == SimTimerLoop::WaitResult::Cancelled);
    });
    m_timerLoop->keepRunning();
}

void Simulator::createNodes()
{
    std::cout << "\ncreateNodes..." << std::endl;

    for (eNode* node : m_nodeList) {
        node->detachPins();
        delete node;
    }
    m_nodeList.clear();
    structureChanged();

    std::vector<std::string> ids;
    if (m_graph)
        ids = m_graph->pinIds();
    std::sort(ids.begin(), ids.end());

    std::unordered_set<std::string> visited;  // ids of the pins bound to a node
    int count = 0;
    for (const std::string& id : ids) {
        ePin* pin = m_graph->findPin(id);
        if (!pin || visited.count(id))
            continue;
        // Junction pins ("Node...") and bus pins only pass a node on.
        if (!pin->getFarPin() || pin->isBusPin() || starts_with(id, "Node"))
            continue;

        eNode* node = new eNode("eNodeSim-" + std::to_string(count), eNode::Unlisted{});
        m_nodeList.push_back(node);
        ++count;
        std::cout << "--------------createNode " << count << node->getId() << std::endl;

        pin->registerEnode(node, -1);
        pin->assignEnode(node, -1);

        for (ePin* bound : node->getPins()) {
            const std::string& boundId = bound->getId();
            if (!starts_with(boundId, "Node"))
                visited.insert(boundId);
        }
    }
    std::cout << "Created      " << count << "\teNodes   " << visited.size() << "  Pins" << std::endl;
}

void Simulator::onStartTimer(bool cancelled)
{
    if (cancelled)
        return;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // A stop may have come between the expiry and this completion.
        if (m_state != kStarting)
            return;
        m_startArmed = false;
        m_state = kRunning;
    }
    timerEvent();
}

void Simulator::onTick(bool ok)
{
    if (ok)
        timerEvent();
}

void Simulator::onTimer(bool ok, bool cancelled, const std::string& message)
{
    if (ok)
        timerEvent();
    else if (!cancelled)
        std::cerr << "Timer error: " << message << std::endl;
}

void Simulator::waitForStep()
{
    if (m_stepWorker)
        m_stepWorker->wait();
}

void Simulator::timerEvent()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_state < kInterrupting)
            return;
    }

    const int error = m_errorCode.load();
    if (error != kErrorNone) {
        // The failing run is this one, whatever Simulator is newest.
        if (m_state >= kStarting)
            stopSim();
        auto text = m_errorTexts.find(error);
        if (text != m_errorTexts.end())
            std::cerr << "Error:" << text->second << std::endl;
        return;
    }

    const int warning = m_warningCode.load();
    if (warning > 0) {
        auto text = m_warningTexts.find(warning);
        std::cerr << (text != m_warningTexts.end() ? text->second : std::string()) << std::endl;
        m_warningCode = -10;
    } else if (warning < 0) {
        if (m_warningCode.fetch_add(1) + 1 == 0)
            std::cout << "Running" << std::endl;
    }

    bool runHere = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_state < kInterrupting)
            return;  // paused or stopped since the first check
        if (m_stepWorker && m_stepWorker->launched() && m_state != kInterrupting) {
            const int kept = m_state;
            m_state = kInterrupting;
            waitForStep();
            m_state = kept;
        }

        const std::uint64_t now = getSimTime();
        if (static_cast<double>(now - m_lastNotifyTime) >= 2e8) {
            for (eNode* node : m_nodeList)
                node->notifyPins();
            m_lastNotifyTime = now;
        }

        if (m_state == kRunning) {
            if (m_manual)
                runHere = true;
            else {
                if (!m_stepWorker)
                    m_stepWorker = std::make_unique<SimStepWorker>();
                m_stepWorker->launch([this] { runStep(); });
            }
        }

        if (!m_manual && m_timerLoop)
            m_timerLoop->waitFor(m_timerPeriod, [this](SimTimerLoop::WaitResult result, const std::string&) {
                onTick(result == SimTimerLoop::WaitResult::Expired);
            });
    }
    // Manual mode runs the batch on the caller's thread, outside the lock so
    // that the run controls stay usable from inside it.
    if (runHere)
        runStep();
}

// One batch on the step thread. A failure ends the batch, is logged once, and
// stops this run at the next tick.
void Simulator::runStep()
{
    m_stepThread = std::this_thread::get_id();
    try {
        runCircuit();
    } catch (const std::exception& e) {
        std::cerr << "Error: simulation step failed: " << e.what() << std::endl;
        m_errorCode = kErrorStepFailed;
    } catch (...) {
        std::cerr << "Error: simulation step failed" << std::endl;
        m_errorCode = kErrorStepFailed;
    }
    m_stepThread = std::thread::id();
}

bool Simulator::onStepThread() const
{
    return std::this_thread::get_id() == m_stepThread.load();
}

bool Simulator::onStoppingThread() const
{
    return std::this_thread::get_id() == m_stoppingThread.load();
}

bool Simulator::pauseSim()
{
    // The step already owns everything a pause would hand over, and the tick
    // may hold the state lock while it waits for the step; a stop in
    // progress holds it while it re-initialises the elements.
    if (onStepThread() || onStoppingThread())
        return false;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const bool startPending = m_state == kStarting && m_startArmed;
    if (m_state <= kPaused && !startPending)
        return false;
    m_savedState = startPending ? int(kRunning) : m_state.load();
    m_startArmed = false;
    m_state = kPaused;
    if (!m_manual && m_timerLoop)
        m_timerLoop->cancel();
    waitForStep();
    return true;
}

void Simulator::resumeSim()
{
    if (onStepThread() || onStoppingThread())
        return;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_state != kPaused)
        return;
    // Elements and updatables freed during the pause left holes: a step
    // only reads the lists.
    m_elementList.compact();
    m_updateList.compact();
    m_state = m_savedState;
    if (m_manual || !m_timerLoop)
        return;
    m_timerLoop->waitFor(m_timerPeriod, [this](SimTimerLoop::WaitResult result, const std::string& message) {
        onTimer(result == SimTimerLoop::WaitResult::Expired, result == SimTimerLoop::WaitResult::Cancelled, message);
    });
}

bool Simulator::runGoingOn()
{
    const Simulator* sim = self();
    return sim && sim->simState() >= kStarting;
}

void Simulator::stopCurrentRun()
{
    if (runGoingOn())
        self()->stopSim();
}

void Simulator::stopSim()
{
    if (onStepThread()) {
        // A stop from inside the step cannot wait for the step: the next
        // tick stops the run (an error code without a text).
        m_errorCode = kErrorStopRequested;
        return;
    }
    if (onStoppingThread())
        return;  // an element asked for a stop while this one runs
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_stoppingThread = std::this_thread::get_id();
    if (m_timerLoop)
        m_timerLoop->destroyTimer();
    m_startArmed = false;
    m_state = kStopped;
    waitForStep();

    std::cout << "\n    Simulation Stopped " << std::flush;

    for (eNode* node : m_nodeList)
        node->setVolt(0);
    m_elementList.forEach([](eElement* element) { element->initialize(); });
    m_updateList.forEach([](Updatable* updatable) { updatable->updateStep(); });
    m_eventList = nullptr;
    m_changedNodes = nullptr;
    m_stoppingThread = std::thread::id();
}

void Simulator::setSpeed(double speed)
{
    if (std::isnan(speed)) {
        std::cerr << "Simulator::setSpeed: speed is not a number; kept " << getSpeed() << std::endl;
        return;
    }
    std::lock_guard<std::mutex> lock(m_speedMutex);
    m_speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
}

double Simulator::getSpeed()
{
    std::lock_guard<std::mutex> lock(m_speedMutex);
    return m_speed;
}

double Simulator::speedFromSetting(int setting)
{
    if (setting >= 1 && setting <= 30)
        return setting * 0.1;
    return 3.0 * std::exp((setting - 30) / 10.0);
}

void Simulator::setCurrentModelEnable(bool enable)
{
    {
        std::lock_guard<std::mutex> lock(m_speedMutex);
        m_currentModelEnable = enable;
    }
    meterChanged();  // the ammeters sample only while it is on
}
