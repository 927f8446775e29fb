/*
 * Drives a one-pin digital source whose high level is the set voltage, carrying output requests
 * across threads in two flags. The component's changed flag holds the request, and the element's
 * changed flag asks the step to look. setVoltage, setOut and updateOutput raise these on the host
 * side. updateStep takes the element flag under the update hold and drives the pin high if a
 * request is still pending.
 */
#include "components/passive/FixedVolt.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

FixedVolt::FixedVolt(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_pin.resize(1);
    m_outPin = new IoPin(id + "-outnod", 0, this, IoPin::source);
    m_pin[0] = m_outPin;

    m_outPin->setOutHighV(m_voltage.load());
    eElement::changed = true;

    joinUpdateList();

    addPropGroup({"Main",
                  {new doubleProp<FixedVolt>("Voltage", "Voltage", "V", this, &FixedVolt::getVoltage,
                                             &FixedVolt::setVoltage, 0, "double"),
                   new boolProp<FixedVolt>("Small", "Small size", "", this, &FixedVolt::isSmall, &FixedVolt::setSmall,
                                           0, "bool")},
                  0});
    addPropGroup({"Hidden",
                  {new boolProp<FixedVolt>("Out", "", "", this, &FixedVolt::isOut, &FixedVolt::setOut, 0, "bool")},
                  1});
}

FixedVolt::~FixedVolt() = default;

void FixedVolt::setVoltage(double volts)
{
    m_voltage = volts;
    m_outPin->setOutHighV(volts);
    eElement::changed = true;
}

void FixedVolt::setOut(bool on)
{
    Component::changed = on;
    updateOutput();
}

void FixedVolt::updateOutput()
{
    if (!Simulator::runGoingOn())
        m_outPin->setOutState(false);
    else
        eElement::changed = true;
}

void FixedVolt::stamp()
{
    Simulator* sim = Simulator::self();
    // A paused run resumes with the pin as it was; any other stamp asks the next window to serve
    // the request again.
    if (!sim || sim->simState() != Simulator::kPaused)
        eElement::changed = true;
}

void FixedVolt::updateStep()
{
    if (!eElement::changed.load(std::memory_order_acquire))
        return;
    // A host update raises the request before it stores the level: while
    // one is being applied, both wait for a later window.
    const auto update = tryHoldUpdate();
    // If the hold is not won, the element flag stays raised and a later window retries.
    if (!update.owns_lock() || !eElement::takeChanged())
        return;
    // exchange clears the request as it reads it, so one request drives the pin high once.
    if (Component::changed.exchange(false))
        m_outPin->setOutState(true);
}

ITEM_CLASS(FixedVolt, "Fixed Voltage")
