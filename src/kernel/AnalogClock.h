#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/Updatable.h"
#include "kernel/eElement.h"

class Simulator;

// Paces the reactive elements (capacitors, inductors, ...): holds the
// reactive step and, while elements are registered, comes due every step and
// runs each registered element's runEvent. The Simulator embeds one as its
// first element and first updatable.
class AnalogClock : public eElement, public Updatable
{
public:
    static constexpr std::uint64_t kDefaultPeriod = 1000000;  // 1 us in ps

    // A clock owned by a Simulator queues its events there; a free-standing
    // one uses the current Simulator. The newest clock becomes self().
    explicit AnalogClock(Simulator* owner = nullptr);
    ~AnalogClock() override;

    static AnalogClock* self() { return s_self.load(std::memory_order_acquire); }

    void stamp() override;
    void runEvent() override;
    void updateStep() override;

    // Registered elements are linked through their event link: they are run
    // by the clock and never queue events of their own. The newest runs first.
    void addReactive(eElement* element);
    void removeReactive(eElement* element);

    // Base step in ps (the circuit's "reaStep"); at least 1 ps.
    void setPeriod(std::uint64_t period);
    // Divides the base step for fast waveforms; at least 1. During a run the
    // new step begins with the next interval the clock queues, and the
    // reactive elements take it there (eReactive::takeNewStep).
    void setDivider(std::uint64_t divider);

    std::uint64_t getPeriod() const { return m_period.load(std::memory_order_relaxed); }
    std::uint64_t getDivider() const { return m_divider.load(std::memory_order_relaxed); }
    // The present reactive step in ps, never 0.
    std::uint64_t getStep() const { return m_step.load(std::memory_order_relaxed); }

private:
    Simulator* simulator() const;
    void updateStepValue();

    static std::atomic<AnalogClock*> s_self;

    Simulator* m_owner;
    // Set by the loader or a component on the host thread while no step runs
    // and read by the step: atomics keep that hand-over clean.
    std::atomic<std::uint64_t> m_period{kDefaultPeriod};
    std::atomic<std::uint64_t> m_step{kDefaultPeriod};
    std::atomic<std::uint64_t> m_divider{1};
    eElement* m_reactives = nullptr;
    // The step of the interval queued last (step thread, and the start).
    std::uint64_t m_intervalStep = kDefaultPeriod;
};
