#include "kernel/AnalogClock.h"

#include <algorithm>

#include "kernel/Simulator.h"
#include "kernel/eReactive.h"

std::atomic<AnalogClock*> AnalogClock::s_self{nullptr};

AnalogClock::AnalogClock(Simulator* owner) : eElement("AnalogClock", Unregistered{}), m_owner(owner)
{
    s_self.store(this, std::memory_order_release);
}

AnalogClock::~AnalogClock()
{
    AnalogClock* expected = this;
    s_self.compare_exchange_strong(expected, nullptr);
    // Registered elements keep no link into a clock that is gone.
    while (eElement* e = m_reactives) {
        m_reactives = e->m_nextEvent;
        e->m_nextEvent = nullptr;
    }
    if (Simulator* sim = simulator())
        sim->removeUpdatable(this);
}

Simulator* AnalogClock::simulator() const
{
    return m_owner ? m_owner : Simulator::self();
}

void AnalogClock::updateStepValue()
{
    const std::uint64_t divider = getDivider();
    m_step.store(std::max<std::uint64_t>(getPeriod() / divider, 1), std::memory_order_relaxed);
}

void AnalogClock::stamp()
{
    m_divider.store(1, std::memory_order_relaxed);
    updateStepValue();
    changed = true;
    m_intervalStep = getStep();
    if (m_reactives) {
        if (Simulator* sim = simulator())
            sim->addEvent(m_intervalStep, this);
    }
}

void AnalogClock::runEvent()
{
    for (eElement* e = m_reactives; e; e = e->m_nextEvent)
        e->runEvent();
    // A step set since the last event (a wave generator refining it) begins
    // with the interval queued now: the interval that just ended was solved
    // at the step it had, so the reactive elements take the new one here.
    const std::uint64_t step = getStep();
    if (step != m_intervalStep) {
        m_intervalStep = step;
        for (eElement* e = m_reactives; e; e = e->m_nextEvent) {
            if (auto* reactive = dynamic_cast<eReactive*>(e))
                reactive->takeNewStep();
        }
    }
    if (Simulator* sim = simulator())
        sim->addEvent(step, this);
}

void AnalogClock::updateStep()
{
    if (changed)
        changed = false;
}

void AnalogClock::addReactive(eElement* element)
{
    element->m_nextEvent = m_reactives;
    m_reactives = element;
}

void AnalogClock::removeReactive(eElement* element)
{
    eElement** link = &m_reactives;
    while (*link) {
        if (*link == element) {
            *link = element->m_nextEvent;
            element->m_nextEvent = nullptr;
            return;
        }
        link = &(*link)->m_nextEvent;
    }
}

void AnalogClock::setPeriod(std::uint64_t period)
{
    m_period.store(std::max<std::uint64_t>(period, 1), std::memory_order_relaxed);
    updateStepValue();
}

void AnalogClock::setDivider(std::uint64_t divider)
{
    m_divider.store(std::max<std::uint64_t>(divider, 1), std::memory_order_relaxed);
    updateStepValue();
    changed = true;
}
