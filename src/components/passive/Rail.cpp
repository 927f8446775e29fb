/*
 * Drives its one source pin high at the stored voltage on every stamp; setVoltage repeats that
 * stamp at once inside a SimPause.
 */
#include "components/passive/Rail.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Rail::Rail(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_pin.resize(1);
    m_outPin = new IoPin(id + "-outnod", 0, this, IoPin::source);
    m_pin[0] = m_outPin;

    addPropGroup(
        {"Main",
         {new doubleProp<Rail>("Voltage", "Voltage", "V", this, &Rail::getVoltage, &Rail::setVoltage, 0, "double")},
         0});
}

Rail::~Rail() = default;

void Rail::setVoltage(double volts)
{
    // The pause covers both the store and the stamp, so a running run sees the new level and pin
    // state together.
    SimPause pause;
    m_voltage = volts;
    stamp();
}

void Rail::stamp()
{
    m_outPin->setOutHighV(m_voltage);
    m_outPin->setOutState(true);
}

ITEM_CLASS(Rail, "Rail")
