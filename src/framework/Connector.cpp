/*
 * Connects two pins that it does not own, and keeps a two-way record so that neither the wire nor
 * a pin is left pointing at the other after it is gone: m_knownPins on the wire, m_knownWires on
 * each pin. The constructor records the start pin and registers the id with the circuit. setEndPin
 * makes both pins point at the wire and at each other. remove asks both pins to let go, and
 * clearPins drops the ends without telling them. The destructor and pinDestroyed (called by Pin)
 * break whatever links are left.
 */
#include "framework/Connector.h"

#include <algorithm>
#include <iostream>

#include "framework/Circuit.h"
#include "framework/Pin.h"
#include "properties/propertyAdapters.h"

Connector::Connector(std::string type, std::string id, Pin* startPin, Pin* endPin)
    : CompBase(std::move(type), std::move(id))
{
    m_startPin = startPin;
    // m_startPin already equals startPin here, so track sees the pin as an end and links it both
    // ways.
    track(startPin);
    if (getId().empty())
        std::cout << "ERROR! Connector::Connector empty Id" << std::flush;

    // Set before setEndPin so that bindEnds passes the flag to both pins.
    m_isBus = startPin && startPin->isBusPin();
    if (endPin)
        setEndPin(endPin);

    if (Circuit* circuit = getCircuit())
        circuit->enterItemId(getId(), this, false);

    propGroup group{
        "Main",
        {new stringProp<Connector>("itemtype", "", "", this, &CompBase::getItemType, &Connector::ignoreValue, 0,
                                   "string"),
         new stringProp<Connector>("uid", "", "", this, &CompBase::getId, &Connector::ignoreValue, 0, "string"),
         new stringProp<Connector>("startpinid", "", "", this, &Connector::getStartPinId, &Connector::ignoreValue, 0,
                                   "string"),
         new stringProp<Connector>("endpinid", "", "", this, &Connector::getEndPinId, &Connector::ignoreValue, 0,
                                   "string")},
        0};
    addPropGroup(group, true);
}

Connector::~Connector()
{
    if (Circuit* circuit = getCircuit())
        circuit->eraseItemId(getId(), this);
    // Pins that still hold this wire (a wire dropped by a junction keeps
    // its pins' links) forget it; their far pins stay, so the pins remain
    // joined electrically.
    const std::vector<Pin*> known = std::move(m_knownPins);
    // A moved-from vector is only valid, not surely empty; clearing it makes it empty.
    m_knownPins.clear();
    for (Pin* pin : known) {
        // A pin that has since been bound to another wire keeps that wire.
        if (pin->m_connector == this)
            pin->m_connector = nullptr;
        auto& wires = pin->m_knownWires;
        wires.erase(std::remove(wires.begin(), wires.end(), this), wires.end());
    }
}

void Connector::setEndPin(Pin* endPin)
{
    Pin* old = m_endPin;
    // The field is replaced before tracking, so the old pin stays linked only if it still holds
    // this wire as its connector.
    m_endPin = endPin;
    track(old);
    track(endPin);
    bindEnds();
}

void Connector::bindEnds()
{
    // Nothing is bound until both ends exist, so a wire built without an end pin leaves the start
    // pin untouched.
    if (!m_startPin || !m_endPin)
        return;
    m_startPin->setConnector(this);
    m_endPin->setConnector(this);
    m_startPin->setFarPin(m_endPin);
    m_endPin->setFarPin(m_startPin);
    m_endPin->setIsBus(m_isBus);
    m_startPin->setIsBus(m_isBus);
}

void Connector::remove()
{
    if (m_startPin)
        m_startPin->connectorRemoved();
    if (m_endPin)
        m_endPin->connectorRemoved();
}

void Connector::clearPins()
{
    Pin* start = m_startPin;
    Pin* end = m_endPin;
    // Both fields are cleared first, so each former end stays linked only while its own
    // m_connector still names this wire.
    m_startPin = nullptr;
    m_endPin = nullptr;
    track(start);
    track(end);
}

double Connector::getVolt() const
{
    return m_startPin ? m_startPin->getVolt() : 0.0;
}

std::string Connector::getStartPinId() const
{
    return m_startPin ? m_startPin->getId() : std::string();
}

std::string Connector::getEndPinId() const
{
    return m_endPin ? m_endPin->getId() : std::string();
}

void Connector::track(Pin* pin)
{
    if (!pin)
        return;
    // A pin counts as linked while it holds this wire or is one of its ends. Tracking the same pin
    // twice adds nothing, because the find result is checked.
    const bool known = pin->m_connector == this || m_startPin == pin || m_endPin == pin;
    auto inPins = std::find(m_knownPins.begin(), m_knownPins.end(), pin);
    auto& wires = pin->m_knownWires;
    if (known && inPins == m_knownPins.end()) {
        m_knownPins.push_back(pin);
        wires.push_back(this);
    } else if (!known && inPins != m_knownPins.end()) {
        m_knownPins.erase(inPins);
        wires.erase(std::remove(wires.begin(), wires.end(), this), wires.end());
    }
}

void Connector::pinDestroyed(Pin* pin)
{
    if (m_startPin == pin)
        m_startPin = nullptr;
    if (m_endPin == pin)
        m_endPin = nullptr;
    // The dying pin's own wire list is left alone, since the pin is going away.
    m_knownPins.erase(std::remove(m_knownPins.begin(), m_knownPins.end(), pin), m_knownPins.end());
}
