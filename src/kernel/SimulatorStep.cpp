// The step of the Simulator: the event list, the registration lists, the
// settle procedure (row writes, solve, non-linear passes, change callbacks)
// and the paced batch of step windows.

#include <algorithm>
#include <functional>
#include <iostream>

#include "kernel/CircMatrix.h"
#include "kernel/SimMeter.h"
#include "kernel/Simulator.h"
#include "kernel/Updatable.h"
#include "kernel/eElement.h"
#include "kernel/eNode.h"

namespace {

constexpr std::uint64_t kLastTime = ~std::uint64_t{0};

// Simulated time saturates instead of wrapping round.
std::uint64_t time_after(std::uint64_t now, std::uint64_t delay)
{
    return delay > kLastTime - now ? kLastTime : now + delay;
}

template <class T>
void add_unique(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <class T>
void remove_all(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Keeps a batch to `batch` windows per second of wall time, counted from
// the end of the previous paced batch (`lastWallMs`, moved on to the time a
// batch ends).
//
// It reads the wall clock after a window only every `stride` windows, and
// in between judges with the time last read. A batch that time says to go
// on would go on with the present time as well (time only makes it lag
// more); one that it says to end reads the clock first. The stride grows
// while windows take well under a millisecond.
class BatchPacing
{
public:
    BatchPacing(std::int64_t batch, std::int64_t& lastWallMs, const std::function<std::int64_t()>& wallClock)
        : m_batch(batch), m_lastWallMs(lastWallMs), m_wallClock(wallClock)
    {
    }

    // After `done` windows of the batch: whether it has caught up with the
    // wall clock and ends there.
    bool endsAfter(std::int64_t done)
    {
        if (--m_untilRead > 0 && !caughtUp(done, m_lastRead))
            return false;
        const std::int64_t now = m_wallClock();
        if (caughtUp(done, now)) {
            m_lastWallMs = now;
            return true;
        }
        m_stride = now == m_lastRead ? std::min<std::int64_t>(m_stride * 2, 64) : 1;
        m_untilRead = m_stride;
        m_lastRead = now;
        return false;
    }

private:
    bool caughtUp(std::int64_t done, std::int64_t now) const
    {
        const std::int64_t elapsed = now - m_lastWallMs;
        return elapsed < 0 || elapsed > 500 || 1000 * done >= m_batch * elapsed;
    }

    const std::int64_t m_batch;
    std::int64_t& m_lastWallMs;
    const std::function<std::int64_t()>& m_wallClock;
    std::int64_t m_stride = 1;
    std::int64_t m_untilRead = 1;
    std::int64_t m_lastRead = 0;
};

}  // namespace

void Simulator::setSimTime(std::uint64_t time)
{
    if (time != m_simTime.load(std::memory_order_relaxed))
        m_instantEvents = 0;
    m_simTime.store(time, std::memory_order_relaxed);
}

void Simulator::addEvent(std::uint64_t delay, eElement* element)
{
    if (m_state < kStarting)
        return;
    if (element->m_eventTime != 0) {
        std::cout << "Warning: Simulator::addEvent Repeated event" << element->getId() << std::flush;
        return;
    }
    const std::uint64_t now = getSimTime();
    std::uint64_t time = time_after(now, delay);
    if (delay == 0 && (m_zeroDelayCapped || m_instantEvents >= kMaxEventsPerInstant)) {
        // Something keeps re-queueing itself at one instant: from now on in
        // this window zero delays take 1 ps, so time moves on.
        time = time_after(now, 1);
        if (!m_zeroDelayCapped && m_warningCode.load() <= 0)
            m_warningCode = kWarningCircuitError;
        m_zeroDelayCapped = true;
    }

    eElement** link = &m_eventList;
    while (*link && (*link)->m_eventTime < time)
        link = &(*link)->m_nextEvent;
    element->m_nextEvent = *link;
    *link = element;
    element->m_eventTime = time;
}

void Simulator::cancelEvent(eElement* element)
{
    if (element->m_eventTime == 0)
        return;
    element->m_eventTime = 0;
    eElement** link = &m_eventList;
    while (*link) {
        if (*link == element)
            *link = element->m_nextEvent;
        else
            link = &(*link)->m_nextEvent;
    }
    element->m_nextEvent = nullptr;
}

void Simulator::addElement(eElement* element)
{
    m_elementList.add(element);
    structureChanged();
}

void Simulator::removeElement(eElement* element)
{
    m_elementList.remove(element);
    structureChanged();
}

void Simulator::addNode(eNode* node)
{
    add_unique(m_nodeList, node);
    structureChanged();
}

void Simulator::addUpdatable(Updatable* updatable)
{
    m_updateList.add(updatable);
}

void Simulator::removeUpdatable(Updatable* updatable)
{
    m_updateList.remove(updatable);
}

void Simulator::addMeter(SimMeter* meter)
{
    m_meterList.push_back(meter);  // a meter added twice is sampled twice
    meterChanged();
}

void Simulator::removeMeter(SimMeter* meter)
{
    remove_all(m_meterList, meter);
    meterChanged();
}

void Simulator::addSocket(SimSocket* socket)
{
    add_unique(m_socketList, socket);
}

void Simulator::removeSocket(SimSocket* socket)
{
    remove_all(m_socketList, socket);
}

// Takes each element off the queue and calls it back; elements queued by the
// calls go to the head and are taken in the same walk.
void Simulator::walkQueue(eElement*& head)
{
    while (eElement* element = head) {
        head = element->m_nextPending;
        element->m_nextPending = nullptr;
        element->m_pending = false;
        element->voltChanged();
    }
}

bool Simulator::rewriteChangedNodes()
{
    if (!m_changedNodes)
        return false;
    while (eNode* node = m_changedNodes) {
        m_changedNodes = node->m_nextChanged;
        node->m_nextChanged = nullptr;
        node->writeMatrixRow();
    }
    m_matrix->solveCircuits();
    return true;
}

void Simulator::output()
{
    const std::uint64_t now = getSimTime();
    if (now == m_lastOutputTime)
        return;
    m_lastOutputTime = now;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        sampleMeters(now);
        sampleOutputElements(now);
    }
    // The records' rings hold the new samples; a snapshot only lists the
    // records, so a new one is published only when a list changed.
    publishChangedLists();
}

Simulator::Settle Simulator::settle()
{
    // Callback passes that leave stamps changed. Without a loop through the
    // watchers each such pass carries a change at least one node further, so
    // a settle needing more passes than there are nodes is going round a
    // loop that never settles (a ring of inverters, a racing latch).
    const std::size_t callbackLimit = m_nodeList.size() + 1;
    std::size_t changingPasses = 0;
    for (;;) {
        const bool rewritten = rewriteChangedNodes();
        if (!rewritten && !m_nonLinearQueue && m_converged) {
            output();
            return Settle::Settled;
        }
        if (!(m_converged && !m_nonLinearQueue)) {
            for (;;) {  // non-linear passes
                m_converged = true;
                walkQueue(m_nonLinearQueue);
                if (m_nlLimit != 0) {
                    const std::uint32_t before = m_nlCounter++;
                    if (before >= m_nlLimit) {
                        m_warningCode = kWarningNonLinear;
                        return Settle::LimitReached;
                    }
                }
                if (m_state != kRunning) {
                    m_converged = false;
                    return Settle::Interrupted;
                }
                rewriteChangedNodes();
                if (m_converged)
                    break;
            }
        }
        // Callback pass: the network has settled; tell the watchers.
        m_nlCounter = 0;
        walkQueue(m_callbackQueue);
        if (m_state != kRunning) {
            output();
            return Settle::Interrupted;
        }
        if (m_changedNodes && ++changingPasses >= callbackLimit) {
            // The loop holds back only itself: its queued changes carry over
            // to the next settle, and the rest of the circuit is sampled now.
            m_warningCode = kWarningNonLinear;
            output();
            return Settle::LimitReached;
        }
    }
}

std::int64_t Simulator::batchWindows()
{
    std::int64_t batch;
    {
        std::lock_guard<std::mutex> lock(m_speedMutex);
        batch = static_cast<std::int64_t>(20.0 * m_speed);
    }
    return std::clamp<std::int64_t>(batch, 1, kMaxBatchWindows);
}

bool Simulator::runWindow()
{
    m_zeroDelayCapped = false;
    m_updateList.forEach([](Updatable* updatable) { updatable->updateStep(); });

    if (settle() == Settle::Interrupted)
        return false;
    if (m_state != kRunning)
        return false;
    const std::uint64_t end = time_after(getSimTime(), getReactiveStep());
    if (end == kLastTime)
        m_errorCode = kErrorLastEvent;  // the run ends at the next tick
    runEventsUntil(end);
    return true;
}

void Simulator::runEventsUntil(std::uint64_t end)
{
    for (;;) {
        if (!m_eventList || m_eventList->m_eventTime > end) {
            if (m_state == kRunning)
                setSimTime(end);
            return;
        }
        setSimTime(m_eventList->m_eventTime);
        const std::uint64_t now = getSimTime();
        while (m_eventList && m_eventList->m_eventTime == now) {
            eElement* element = m_eventList;
            m_eventList = element->m_nextEvent;
            element->m_nextEvent = nullptr;
            element->m_eventTime = 0;
            ++m_instantEvents;
            element->runEvent();
        }
        const Settle result = settle();
        if (result == Settle::Interrupted || m_state != kRunning)
            return;
    }
}

void Simulator::runCircuit()
{
    const std::int64_t batch = batchWindows();
    BatchPacing pacing(batch, m_lastWallMs, m_wallClock);
    for (std::int64_t done = 1; done <= batch; ++done) {
        if (!runWindow())
            return;
        if (pacing.endsAfter(done))
            return;
    }
}
