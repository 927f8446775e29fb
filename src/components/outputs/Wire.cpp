/*
 * A near-zero series resistor whose update step copies its current onto the third pin's output
 * voltage.
 */
#include "components/outputs/Wire.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "framework/Pin.h"

Wire::Wire(std::string type, std::string id) : Component(std::move(type), id), eResistor(id)
{
    m_pin.resize(3);
    addPinPair();
    m_pins[0] = m_pin[0];
    m_pins[1] = m_pin[1];

    m_outPin = new IoPin(id + "-outnod", 0, this, IoPin::source);
    m_pin[2] = m_outPin;
    m_outPin->setOutHighV(0);
    // Until the first updateStep, the output pin drives 0 V.
    m_outPin->setOutState(true);

    joinUpdateList();
    setRes(1e-6);
}

Wire::~Wire() = default;

double Wire::getCurrent()
{
    return computeCurrent();
}

void Wire::updateStep()
{
    m_outPin->setOutHighV(getCurrent());
    m_outPin->setOutState(true);
}

ITEM_CLASS(Wire, "Wire")
