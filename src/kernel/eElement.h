#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ePin;

// Base of every electrical element. An element registers with the current
// Simulator when built and describes itself to its nodes in stamp(); the step
// loop calls it back when its event comes due or a watched node changes.
class eElement
{
public:
    explicit eElement(const std::string& id);
    virtual ~eElement();

    eElement(const eElement&) = delete;
    eElement& operator=(const eElement&) = delete;

    // Called for every element when a run starts (event time cleared first)
    // and when it stops.
    virtual void initialize() {}
    // Called once per element at the start of a run, after the nodes are
    // numbered and before the matrix is built.
    virtual void stamp() {}
    // The element's queued event has come due.
    virtual void runEvent() {}
    // A node this element watches (as callback or as non-linear) changed.
    virtual void voltChanged() {}

    // Resizes the pin slots to n and gives every empty slot a bare pin named
    // "<id>-ePin<i>". Pins already in place stay.
    virtual void setNumEpins(int n);
    virtual ePin* getEpin(int n);
    virtual void setEpin(int n, ePin* pin);

    // Current through the element in amperes (read by current meters).
    virtual double getCurrent() { return 0; }
    // Visible state, sampled for registered output elements.
    virtual std::string getStateText() { return {}; }

    // Keeps the remaining delay of a queued event and cancels it;
    // resumeEvent() queues it again after that delay.
    void pauseEvent();
    void resumeEvent();

    const std::string& getId() const { return m_id; }
    std::uint64_t getEventTime() const { return m_eventTime; }
    int getNumEpins() const { return static_cast<int>(m_pins.size()); }

    // Whether an element id makes it an output element whose state text is
    // sampled into a status ring (LEDs, seven-segment displays, lamps).
    static bool isOutputId(const std::string& id);

    // Re-evaluation request: element classes raise it (often from a property
    // setter on the host thread) and answer it themselves in the step.
    std::atomic<bool> changed{false};
    // Takes the request: true (and cleared) when it was raised. A plain read
    // first, so the step pays for the atomic exchange only when there is a
    // request to take.
    bool takeChanged() { return changed.load(std::memory_order_acquire) && changed.exchange(false); }
    // Non-linear elements accumulate their per-iteration step here.
    double nlStep = 0;

protected:
    // For an element that its owner registers by hand (the Simulator's own
    // reactive clock), so it never lands in another Simulator's lists.
    struct Unregistered
    {
    };
    eElement(const std::string& id, Unregistered);

    std::vector<ePin*> m_pins;

private:
    friend class Simulator;
    friend class eNode;
    friend class AnalogClock;

    // Links of the Simulator's element queues and event list: only the
    // Simulator, the nodes and the reactive clock touch them, on the step
    // thread or while no step runs.
    eElement* m_nextPending = nullptr;
    bool m_pending = false;
    eElement* m_nextEvent = nullptr;
    std::uint64_t m_eventTime = 0;
    std::uint64_t m_keptDelay = 0;

    std::string m_id;
    bool m_registered = false;
    // Bare pins made by setNumEpins; nobody else owns them.
    std::vector<std::unique_ptr<ePin>> m_ownPins;
};
