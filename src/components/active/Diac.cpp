/*
 * Switches the diac's resistor between its off and on resistance, from the voltage across pins 0
 * and 1 and the current through that resistor. Every stamp starts the diac off, and reapply puts
 * back the resistance of the present state.
 */
#include "components/active/Diac.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eResistor.h"
#include "properties/propertyAdapters.h"

Diac::Diac(std::string type, std::string id) : SwitchedElement(std::move(type), id, 2, 5)
{
    m_resistor = addAntiParallelNetwork();

    addPropGroup(
        {"Main",
         {new doubleProp<Diac>("ResOn", "On Resistance", "Ω", this, &Diac::getResOn, &Diac::setResOn, 0, "double"),
          new doubleProp<Diac>("ResOff", "Off Resistance", "Ω", this, &Diac::getResOff, &Diac::setResOff, 0, "double"),
          new doubleProp<Diac>("BrkVolt", "Breakdown Voltage", "V", this, &Diac::getBrkVolt, &Diac::setBrkVolt, 0,
                               "double"),
          new doubleProp<Diac>("HoldCurr", "Hold Current", "A", this, &Diac::getHoldCurr, &Diac::setHoldCurr, 0,
                               "double")},
         0});
    setPropStr("ResOff", "100 MΩ");
    setPropStr("HoldCurr", "10 mA");
}

Diac::~Diac() = default;

void Diac::stamp()
{
    // Every run starts in the off state, and the off resistance is set only after the network is
    // bound.
    m_on = false;
    bindAntiParallelNetwork();
    watchPins();
    m_resistor->setRes(m_resOff.load());
}

void Diac::voltChanged()
{
    const double volts = std::fabs(pinVolt(0) - pinVolt(1));
    const double current = std::fabs(m_resistor->computeCurrent());
    const double breakdown = m_brkVolt.load();
    // There is hysteresis here: with the defaults, 31 V turns the diac on at 500 Ω. It then stays
    // on until its current drops below 10 mA while the voltage is at or under 30 V.
    if (!m_on && volts > breakdown) {
        // Each switch clears convergence, because the resistance has just changed.
        clearConverged();
        m_on = true;
        m_resistor->setRes(m_resOn.load());
    } else if (m_on && current < m_holdCurr.load() && !(volts > breakdown)) {
        clearConverged();
        m_on = false;
        m_resistor->setRes(m_resOff.load());
    }
}

void Diac::reapply()
{
    m_resistor->setRes(m_on ? m_resOn.load() : m_resOff.load());
}

ITEM_CLASS(Diac, "Diac")
