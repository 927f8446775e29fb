/*
 * Common behaviour of the logic devices. It lists and removes the extra output-enable and clock
 * pins, and passes input settings on to the clock pin. It also builds input and output pins from
 * descriptor strings, maps the trigger text to a mode and handles the active-low output enable. A
 * device's stamp ends here: the outputs are driven low, the clock is stamped, the outputs are
 * enabled, and the device is evaluated once through voltChanged.
 */
#include "components/logic/LogicComponent.h"

#include <iostream>

#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

const char* const LogicComponent::triggerOptions = "None,Clock,Enable;None,Clock,Enable";

LogicComponent::LogicComponent(std::string type, std::string id) : IoComponent(std::move(type), id), eClockedDevice(id)
{
}

LogicComponent::~LogicComponent() = default;

std::vector<Pin*> LogicComponent::getPins()
{
    std::vector<Pin*> pins = IoComponent::getPins();
    if (m_oePin)
        pins.push_back(m_oePin);
    if (m_clockPin)
        pins.push_back(m_clockPin);
    return pins;
}

void LogicComponent::remove()
{
    if (m_oePin)
        m_oePin->removeConnector();
    releaseClockPin();
    IoComponent::remove();
}

void LogicComponent::setInputHighV(double volts)
{
    IoComponent::setInputHighV(volts);
    // The value is read back after the base call, so the clock pin gets what the base stored.
    if (m_clockPin)
        m_clockPin->setInputHighV(m_inpHighV);
}

void LogicComponent::setInputLowV(double volts)
{
    IoComponent::setInputLowV(volts);
    if (m_clockPin)
        m_clockPin->setInputLowV(m_inpLowV);
}

void LogicComponent::setInputImped(double ohms)
{
    SimPause pause;
    IoComponent::setInputImped(ohms);
    if (m_clockPin)
        m_clockPin->setInputImp(m_inpImp);
}

void LogicComponent::stamp()
{
    // Outputs are enabled before the first evaluation, so when a device's voltChanged calls
    // updateOutEnabled it compares against true. It switches the outputs to high impedance only if
    // the enable pin reads inactive.
    resetOutputs();
    eClockedDevice::stamp();
    if (m_oePin)
        m_oePin->watchNode(element(), true);
    m_outEnabled = true;
    voltChanged();
}

void LogicComponent::watchInputs()
{
    for (IoPin* pin : m_inPins)
        pin->watchNode(element(), true);
}

void LogicComponent::setTristate(bool on)
{
    if (!m_oePin)
        return;
    // Switching the outputs' high impedance re-stamps them.
    SimPause pause;
    if (!on)
        m_oePin->removeConnector();
    m_tristate = on;
    updateOutEnabled();
}

void LogicComponent::init(const std::vector<std::string>& descriptors)
{
    std::vector<const std::string*> inputs;
    std::vector<const std::string*> outputs;
    // Inputs and outputs are gathered first so every input is numbered before any output:
    // {"O1","I1","I2"} gives in0, in1, then out0. Other descriptors are reported and skipped.
    for (const std::string& descriptor : descriptors) {
        if (!descriptor.empty() && descriptor[0] == 'I') {
            inputs.push_back(&descriptor);
        } else if (!descriptor.empty() && descriptor[0] == 'O') {
            outputs.push_back(&descriptor);
        } else {
            std::cout << " LogicComponent::init: pin name error " << descriptor << std::endl;
        }
    }
    for (const std::string* descriptor : inputs) {
        const std::string pinId = getId() + "-in" + std::to_string(m_inPins.size());
        m_inPins.push_back(createPin(*descriptor, pinId));
    }
    for (const std::string* descriptor : outputs) {
        const std::string pinId = getId() + "-out" + std::to_string(m_outPins.size());
        m_outPins.push_back(createPin(*descriptor, pinId));
    }
}

void LogicComponent::setOePin(IoPin* pin)
{
    m_oePin = pin;
    // Inverted, the pin reads active when low.
    if (pin)
        pin->setInverted(true);
}

void LogicComponent::updateOutEnabled()
{
    if (!m_oePin)
        return;
    const bool previous = m_outEnabled;
    m_outEnabled = m_oePin->getInpState();
    // Only a change of the reading touches the outputs.
    if (m_outEnabled == previous)
        return;
    for (IoPin* pin : m_outPins)
        pin->setStateZ(!m_outEnabled);
}

void LogicComponent::setTrigger(const std::string& text)
{
    m_triggerText = text;
    // Any text other than "None" and "Enable" selects the clock edge.
    int mode = triggerClock;
    if (text == "None")
        mode = triggerNone;
    else if (text == "Enable")
        mode = triggerEnable;
    setTriggerMode(mode);
}

comProperty* LogicComponent::tristateProp(int flags)
{
    return new boolProp<LogicComponent>("Tristate", "Tristate", "", this, &LogicComponent::getTristate,
                                        &LogicComponent::setTristate, flags, "bool");
}
