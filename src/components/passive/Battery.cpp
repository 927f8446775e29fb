/*
 * A Norton-stamped DC source. The setters store voltage and admittance atomically and raise
 * changed. stamp copies the admittance into admit and injects the source currents, and updateStep
 * restamps only when it takes changed and both terminals have nodes.
 */
#include "components/passive/Battery.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"

Battery::Battery(std::string type, std::string id) : Comp2Pin(std::move(type), id), eResistor(id)
{
    admit = m_admittance.load();
    m_pins[0] = m_pin[0];
    m_pins[1] = m_pin[1];

    joinUpdateList();

    addPropGroup({"Main",
                  {new doubleProp<Battery>("Voltage", "Voltage", "V", this, &Battery::getVoltage, &Battery::setVoltage,
                                           0, "double"),
                   new doubleProp<Battery>("Resistance", "Resistance", "Ω", this, &Battery::getRes, &Battery::setRes, 0,
                                           "double")},
                  0});
}

Battery::~Battery() = default;

void Battery::setVoltage(double volts)
{
    m_voltage = std::max(1e-12, volts);
    eElement::changed = true;
}

void Battery::setRes(double resistance)
{
    // A resistance of 0 gives an admittance of 1e14 S.
    m_admittance = 1 / std::max(1e-14, resistance);
    eElement::changed = true;
}

void Battery::stamp()
{
    admit = m_admittance.load();
    eResistor::stamp();
    // With a floating terminal, no currents are created or stamped, and updateStep skips
    // restamping until the next stamp.
    m_connected = m_pins[0]->getNode() && m_pins[1]->getNode();
    if (!m_connected)
        return;
    m_pins[0]->createCurrent();
    m_pins[1]->createCurrent();
    stampCurrents();
}

void Battery::updateStep()
{
    if (!eElement::takeChanged())
        return;
    if (!m_connected)
        return;
    admit = m_admittance.load();
    restamp();
    stampCurrents();
}

void Battery::stampCurrents()
{
    // With the defaults, 1000 S x 5 V = 5 A enters pin 0 and leaves pin 1.
    const double current = admit * m_voltage.load();
    if (eNode* node = m_pins[0]->getNode())
        node->stampCurrent(m_pins[0], current);
    if (eNode* node = m_pins[1]->getNode())
        node->stampCurrent(m_pins[1], -current);
}

ITEM_CLASS(Battery, "Battery")
