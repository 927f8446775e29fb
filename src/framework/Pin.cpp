/*
 * Implements pins. Each pin registers with its circuit, which is its component's circuit or else
 * Circuit::self(), and with its component. m_farPin names the pin at the wire's other end, and
 * m_nearPins lists the pins that name this one. setFarPin keeps the two in step, so the destructor
 * can clear every reference to the pin. registerEnode and assignEnode spread an electrical node
 * through far pins and components, and m_busy stops them at a pin already being visited. Bus pins
 * pass the node on without taking it themselves.
 */
#include "framework/Pin.h"

#include <algorithm>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "kernel/Simulator.h"

Pin::Pin(const std::string& id, int index, Component* component)
    : ePin(id, index),
      m_circuit(component && component->getCircuit() ? component->getCircuit() : Circuit::self()),
      m_component(component)
{
    if (m_circuit)
        m_circuit->registerPin(this);
    if (m_component)
        m_component->registerPin(this);
}

Pin::~Pin()
{
    if (m_circuit)
        m_circuit->unregisterPin(this);
    // Nothing may keep pointing at a pin that is gone: the wire forgets
    // this end, and so does every pin that had it as its far pin.
    const std::vector<Connector*> wires = std::move(m_knownWires);
    m_knownWires.clear();
    for (Connector* wire : wires)
        wire->pinDestroyed(this);
    m_connector = nullptr;
    // This also removes this pin from its far pin's near list.
    setFarPin(nullptr);
    for (Pin* near : m_nearPins)
        near->m_farPin = nullptr;
    m_nearPins.clear();
    if (m_component)
        m_component->pinDestroyed(this);
}

void Pin::registerEnode(eNode* node, int n)
{
    if (m_busy)
        return;
    m_busy = true;
    if (!m_isBus)
        setNode(node);
    // The far pin takes the node and reports its own index to its component, unless it is a bus
    // pin, which forwards the caller's n.
    if (m_farPin && !m_farPin->m_busy) {
        Pin* far = m_farPin;
        // Marking the far pin busy stops its component's walk from coming back through it.
        far->m_busy = true;
        if (!far->m_isBus) {
            far->setNode(node);
            n = far->getIndex();
        }
        if (far->m_component)
            far->m_component->registerEnode(node, n);
        far->m_busy = false;
    }
    m_busy = false;
}

void Pin::assignEnode(eNode* node, int n)
{
    if (m_busy)
        return;
    m_busy = true;
    if (!m_isBus) {
        setNode(node);
        // A non-bus pin reports its own index, while a bus pin passes the caller's n through.
        n = getIndex();
    }
    if (m_component)
        m_component->registerEnode(node, n);
    m_busy = false;
}

void Pin::removeConnector()
{
    if (m_connector && m_circuit)
        m_circuit->removeConnector(m_connector);
    setConnector(nullptr);
}

void Pin::setId(const std::string& id)
{
    if (m_circuit)
        m_circuit->updatePinId(this, getId(), id);
    ePin::setId(id);
}

void Pin::setConnector(Connector* connector)
{
    // Both the old and the new wire are told, so each can update its record of this pin.
    if (m_connector != connector) {
        Connector* old = m_connector;
        m_connector = connector;
        if (old)
            old->track(this);
        if (connector)
            connector->track(this);
    }
    m_tracked = false;
    // A pin with no wire has no far pin. A bus pin makes its new wire a bus too.
    if (!connector)
        setFarPin(nullptr);
    else if (m_isBus)
        connector->setIsBus(true);
}

void Pin::connectorRemoved()
{
    setConnector(nullptr);
    if (m_component)
        m_component->unregisterPin(this);
}

void Pin::setFarPin(Pin* pin)
{
    if (m_farPin == pin)
        return;
    if (m_farPin) {
        auto& near = m_farPin->m_nearPins;
        near.erase(std::remove(near.begin(), near.end(), this), near.end());
    }
    m_farPin = pin;
    if (pin)
        pin->m_nearPins.push_back(this);
}

void Pin::setIsBus(bool bus)
{
    // The early return on an unchanged value stops the spreading to the wire, the far pin and the
    // component from looping back here.
    if (bus == m_isBus)
        return;
    m_isBus = bus;
    if (m_connector)
        m_connector->setIsBus(true);
    if (m_farPin)
        m_farPin->setIsBus(true);
    if (m_component)
        m_component->pinMessage(Component::kPinBecameBus);
}

void Pin::setTracked(bool tracked)
{
    m_tracked = tracked;
    if (tracked) {
        // A pin is registered for updates only when it is tracked and a simulator exists.
        if (Simulator* sim = Simulator::self())
            sim->addUpdatable(this);
    }
}
