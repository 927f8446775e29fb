/*
 * Models the potentiometer as two inner resistors that share the wiper's node. The host setters
 * clamp the wiper value in ohms, store it as thousandths of the total and call dialChanged.
 * updateStep splits the total into the two resistances, and initialize picks the middle node at a
 * run's start.
 */
#include "components/passive/Potentiometer.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eNode.h"
#include "kernel/midNode.h"
#include "properties/propertyAdapters.h"

Potentiometer::Potentiometer(std::string type, std::string id)
    : Dialed(std::move(type), id),
      eElement(id + "-eElement"),
      m_pinA(new Pin(id + "-PinA", 0, this)),
      m_pinM(new Pin(id + "-PinM", 0, this)),
      m_pinB(new Pin(id + "-PinB", 0, this)),
      m_ePinA(id + "-ePinA", 1),
      m_ePinB(id + "-ePinB", 1),
      m_resA(id + "-resA"),
      m_resB(id + "-resB")
{
    m_pin = {m_pinA, m_pinM, m_pinB};
    // resA runs from pin A to inner pin A, and resB from inner pin B to pin B; initialize puts
    // both inner pins on the wiper's node.
    m_resA.setEpin(0, m_pinA);
    m_resA.setEpin(1, &m_ePinA);
    m_resB.setEpin(0, &m_ePinB);
    m_resB.setEpin(1, m_pinB);

    addPropGroup({"Main",
                  {new doubleProp<Potentiometer>("Resistance", "Resistance", "Ω", this, &Potentiometer::getResistance,
                                                 &Potentiometer::setResistance, 0, "double"),
                   new doubleProp<Potentiometer>("Value_Ohm", "Current Value", "Ω", this, &Potentiometer::getValue,
                                                 &Potentiometer::setValue, 0, "double")},
                  0});
    addPropGroup({"Dial", dialProps(), 2});

    setPropStr("Resistance", "1000 Ω");
    dialChanged();
}

Potentiometer::~Potentiometer() = default;

void Potentiometer::setResistance(double ohms)
{
    const double total = std::max(ohms, 1e-12);
    m_resistance = total;
    // The wiper keeps its ohms: with total 1000 Ω and wiper 600 Ω, a new total of 500 Ω leaves the
    // wiper at 500 Ω, that is 1000 thousandths.
    m_value = m_value > total ? total : std::max(m_value, 1e-12);
    moveWiper(m_value);
}

void Potentiometer::setValue(double ohms)
{
    const double total = m_resistance.load();
    m_value = ohms > total ? total : std::max(ohms, 1e-12);
    moveWiper(m_value);
}

void Potentiometer::moveWiper(double value)
{
    // Thousandths of the total: 250 Ω of 1000 Ω gives 250.
    m_wiperPos = value * 1000 / m_resistance.load();
    dialChanged();
}

void Potentiometer::setLinkedValue(double value, int index)
{
    if (index == 0)
        Dialed::setLinkedValue(value, index);
    else
        setResistance(value);
}

void Potentiometer::updateStep()
{
    if (!takeValueChanged())
        return;
    const double total = m_resistance.load();
    // E.g. total 1000 Ω at position 0 gives a = 0, raised to 0.001 Ω; at position 1000, total - a
    // = 0, so resA gets 999.999999 Ω and resB 1e-6 Ω.
    double a = m_wiperPos.load() * total / 1000;
    if (a < 1e-6)
        a = 0.001;
    if (total - a < 1e-6) {
        m_resA.setRes(total - 1e-6);
        m_resB.setRes(1e-6);
    } else {
        m_resA.setRes(a);
        m_resB.setRes(total - a);
    }
}

void Potentiometer::initialize()
{
    // A wired wiper supplies the node; otherwise each run makes a fresh middle node.
    if (eNode* wiper = m_pinM->getNode())
        m_midNode = wiper;
    else
        m_midNode = new_mid_node(Dialed::getId());
    m_pinM->setNode(m_midNode);
    m_ePinA.setNode(m_midNode);
    m_ePinB.setNode(m_midNode);
    // Raised so the first window of the run sets both inner resistances.
    valueChanged = true;
}

ITEM_CLASS(Potentiometer, "Potentiometer")
