/*
 * Stores a host-set value and its range for a one-pin source, and asks for the value to be applied
 * by raising both the component's and the element's changed flags. The element starts out marked
 * changed and joins the update list, so the first window applies the value.
 */
#include "components/passive/VarSource.h"

#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

VarSource::VarSource(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    eElement::changed = true;
    joinUpdateList();
    addPropGroup(
        {"Hidden1",
         {new boolProp<VarSource>("Running", "", "", this, &VarSource::isRunning, &VarSource::setRunning, 0, "bool")},
         1});
}

VarSource::~VarSource() = default;

void VarSource::setValue(double value)
{
    // Only one bound moves per call: with a minimum of 0 and a maximum of 5, a value of 7 raises
    // the maximum to 7.
    if (value > m_maxValue)
        m_maxValue = value;
    else if (value < m_minValue)
        m_minValue = value;
    m_value = value;
    requestApply();
    if (!Simulator::runGoingOn())
        updateStep();
}

void VarSource::setMaxValue(double value)
{
    if (value < m_minValue)
        value = m_minValue + 0.001;
    m_maxValue = value;
    if (m_value.load() > value)
        m_value = value;
    requestApply();
}

void VarSource::setMinValue(double value)
{
    if (value > m_maxValue)
        value = m_maxValue - 0.001;
    m_minValue = value;
    requestApply();
}

void VarSource::initialize()
{
    eElement::changed = true;
}

void VarSource::requestApply()
{
    Component::changed = true;
    eElement::changed = true;
}
