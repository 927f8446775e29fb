/*
 * Stamps one admittance on both pin nodes and re-stamps it whenever the resistance or admittance
 * changes. It also derives the pin 0 to pin 1 current from the node voltages.
 */
#include "kernel/eResistor.h"

#include <algorithm>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"

eResistor::eResistor(const std::string& id) : eElement(id)
{
    m_pins.resize(2, nullptr);
}

void eResistor::stamp()
{
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    if (!pin0 || !pin1)
        return;
    // The far-side nodes register each pin's admittance entry, which restamp's stampAdmit then
    // fills; the reverse order would drop the values.
    pin0->setOtherNode(pin1->getNode());
    pin1->setOtherNode(pin0->getNode());
    restamp();
}

void eResistor::restamp()
{
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    if (!pin0 || !pin1 || !pin0->getNode() || !pin1->getNode())
        return;
    pin0->getNode()->stampAdmit(pin0, admit);
    pin1->getNode()->stampAdmit(pin1, admit);
}

void eResistor::setRes(double resistance)
{
    // The clamp keeps the division finite: 0 ohm or below becomes 1e12 S.
    admit = 1 / std::max(resistance, 1e-12);
    restamp();
}

void eResistor::setResSafe(double resistance)
{
    SimPause pause;
    setRes(resistance);
}

void eResistor::setAdmit(double admittance)
{
    admit = admittance;
    restamp();
}

void eResistor::updateCurrent()
{
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    // Example: 5 V at pin 0, 2 V at pin 1 and the default 0.01 S give 0.03 A.
    if (pin0 && pin1 && pin0->getNode() && pin1->getNode())
        current = (pin0->getVolt() - pin1->getVolt()) * admit;
    else
        current = 0;
}

double eResistor::computeCurrent()
{
    updateCurrent();
    return current;
}
