/*
 * Ties each element to the current Simulator from construction to destruction, registering it and,
 * for output ids, also as a sampled output. It manages pin slots, filling empty ones with pins the
 * element owns. It can also pause a queued event and later requeue it with the delay that was
 * left.
 */
#include "kernel/eElement.h"

#include "kernel/Simulator.h"
#include "kernel/ePin.h"

eElement::eElement(const std::string& id) : m_id(id)
{
    if (Simulator* sim = Simulator::self()) {
        // Only elements flagged here are removed from the Simulator's lists in the destructor; the
        // Unregistered constructor leaves the flag false.
        m_registered = true;
        sim->addElement(this);
        if (isOutputId(m_id))
            sim->addOutputElement(this);
    }
}

eElement::eElement(const std::string& id, Unregistered) : m_id(id) {}

eElement::~eElement()
{
    if (m_registered) {
        if (Simulator* sim = Simulator::self()) {
            // An output element must not be sampled once it is gone; its
            // status records stay with their samples.
            sim->removeOutputElement(this);
            sim->removeElement(this);
            sim->cancelEvent(this);
        }
    }
    m_pins.clear();
}

bool eElement::isOutputId(const std::string& id)
{
    auto has = [&id](const char* text) { return id.find(text) != std::string::npos; };
    // Case-sensitive substring tests: "Led1" matches, while "Seven Segment" counts only without
    // "led" and "7-Seg BCD" only without "in".
    return has("Led") || (has("Seven Segment") && !has("led")) || (has("7-Seg BCD") && !has("in")) || has("Lamp");
}

void eElement::setNumEpins(int n)
{
    if (n < 0)
        n = 0;
    // Shrinking drops slots but keeps the owned pins alive in m_ownPins until the element is
    // destroyed.
    m_pins.resize(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        if (m_pins[static_cast<std::size_t>(i)])
            continue;
        m_ownPins.push_back(std::make_unique<ePin>(m_id + "-ePin" + std::to_string(i), i));
        m_pins[static_cast<std::size_t>(i)] = m_ownPins.back().get();
    }
}

ePin* eElement::getEpin(int n)
{
    // at() throws std::out_of_range for an index outside the slots.
    return m_pins.at(static_cast<std::size_t>(n));
}

void eElement::setEpin(int n, ePin* pin)
{
    m_pins.at(static_cast<std::size_t>(n)) = pin;
}

void eElement::pauseEvent()
{
    Simulator* sim = Simulator::self();
    if (m_eventTime != 0 && sim) {
        const std::uint64_t now = sim->getSimTime();
        // Event at 150 with the time now 100 keeps 50; an event already due keeps 0, so
        // resumeEvent queues nothing.
        m_keptDelay = m_eventTime > now ? m_eventTime - now : 0;
        sim->cancelEvent(this);
    } else {
        m_keptDelay = 0;
    }
}

void eElement::resumeEvent()
{
    // Zero means nothing was kept.
    if (m_keptDelay == 0)
        return;
    if (Simulator* sim = Simulator::self())
        sim->addEvent(m_keptDelay, this);
    m_keptDelay = 0;
}
