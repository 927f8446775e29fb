/*
 * Models a 555 timer as a mixed element. Two inner resistors form the control divider on a
 * threshold node, a third ties the discharge pin to ground, and a stored flip-flop state drives
 * the output pin. initialize picks the control node, and stamp wires the inner pins and watches
 * the outer ones. voltChanged compares the trigger, threshold and reset voltages and queues an
 * event. runEvent then applies the state to the output and the discharge switch.
 */
#include "components/logic/Lm555.h"

#include <algorithm>
#include <cmath>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"

Lm555::Lm555(std::string type, std::string id)
    : Component(std::move(type), id),
      eElement(id),
      m_innerPinA(id + "-ePinA", 0),
      m_innerPinB(id + "-ePinB", 0),
      m_innerPinC(id + "-ePinC", 0),
      m_innerPinD(id + "-ePinD", 0),
      m_resistorA(id + "-resA"),
      m_resistorB(id + "-resB"),
      m_resistorD(id + "-resD")
{
    m_pin.resize(8);
    for (int i = 0; i < 8; ++i) {
        const std::string pinId = id + "-ePin" + std::to_string(i);
        // Only pin 2, the output, is an IoPin, which the static_cast to IoPin below relies on.
        m_pin[static_cast<std::size_t>(i)] =
            i == 2 ? new IoPin(pinId, i, this, IoPin::output) : new Pin(pinId, i, this);
    }
    m_groundPin = m_pin[0];
    m_triggerPin = m_pin[1];
    m_outPin = static_cast<IoPin*>(m_pin[2]);
    m_resetPin = m_pin[3];
    m_controlPin = m_pin[4];
    m_thresholdPin = m_pin[5];
    m_dischargePin = m_pin[6];
    m_supplyPin = m_pin[7];
    m_outPin->setOutputImp(3.5);
    m_outPin->setOutHighV(3.7);
    m_outPin->setOutLowV(0);
    m_outPin->setOutState(true);

    // The divider runs supply, 5 kOhm, control node, 10 kOhm, ground, so a 9 V supply puts the
    // control node at 6 V; resistor D links ground to the discharge pin.
    m_resistorA.setEpin(0, m_supplyPin);
    m_resistorA.setEpin(1, &m_innerPinA);
    m_resistorB.setEpin(0, &m_innerPinB);
    m_resistorB.setEpin(1, &m_innerPinC);
    m_resistorD.setEpin(0, &m_innerPinD);
    m_resistorD.setEpin(1, m_dischargePin);
}

Lm555::~Lm555() = default;

void Lm555::initialize()
{
    m_outState = false;
    m_lastSupplyV = 0;
    m_lastGroundV = 0;
    // Outside a run the threshold node is left as it was.
    if (!Simulator::runGoingOn())
        return;
    // The control node: the control pin's own, or an inner node the
    // Simulator owns (and deletes when the next run builds its nodes).
    m_thresholdNode = m_controlPin->getNode();
    if (!m_thresholdNode)
        m_thresholdNode = new eNode(getId() + "-threNode");
}

void Lm555::stamp()
{
    for (ePin* pin : {static_cast<ePin*>(m_controlPin), &m_innerPinA, &m_innerPinB})
        pin->setNode(m_thresholdNode);
    m_innerPinC.setNode(m_groundPin->getNode());
    m_innerPinD.setNode(m_groundPin->getNode());
    m_resistorA.setRes(5000);
    m_resistorB.setRes(10000);
    m_resistorD.setRes(1);
    for (Pin* pin : {m_groundPin, m_triggerPin, m_resetPin, m_controlPin, m_thresholdPin, m_supplyPin}) {
        if (pin->getNode())
            pin->watchNode(this, true);
    }
}

void Lm555::voltChanged()
{
    if (!m_groundPin->getNode() || !m_supplyPin->getNode())
        return;
    const double vcc = m_supplyPin->getVolt();
    const double gnd = m_groundPin->getVolt();
    bool changed = false;
    // Ground is handled before the supply so the high level below is clamped with the fresh ground
    // voltage; changes under 1 mV are ignored.
    if (std::fabs(gnd - m_lastGroundV) > 0.001) {
        m_outPin->setOutLowV(gnd);
        m_lastGroundV = gnd;
        changed = true;
    }
    if (std::fabs(vcc - m_lastSupplyV) > 0.001) {
        // A 5 V supply gives 3.7 V high; a supply less than 1.3 V above ground gives the ground
        // level.
        m_outPin->setOutHighV(std::max(m_lastGroundV, vcc - 1.3));
        m_lastSupplyV = vcc;
        changed = true;
    }

    const double g = m_lastGroundV;
    const double vc = m_thresholdNode ? m_thresholdNode->getVolt() : 0.0;
    bool state = m_outState;
    // With g = 0 and vc = 6 V: reset under 0.7 V clears, trigger under 3 V sets, threshold over 6
    // V clears, and otherwise the state holds.
    if (m_resetPin->getVolt() - g < 0.7)
        state = false;  // the reset wins over everything
    else if (m_triggerPin->getVolt() < g + 0.5 * (vc - g))
        state = true;  // the trigger wins over the threshold
    else if (m_thresholdPin->getVolt() > vc)
        state = false;

    if (state != m_outState) {
        m_outState = state;
        changed = true;
    }
    if (changed) {
        if (Simulator* sim = Simulator::self())
            sim->addEvent(m_outDelay, this);
    }
}

void Lm555::runEvent()
{
    m_outPin->setOutState(m_outState);
    // A high output opens the discharge switch; a low output ties the discharge pin to ground
    // through 1 ohm.
    m_resistorD.setRes(m_outState ? 1e14 : 1);
}

ITEM_CLASS(Lm555, "Lm555")
