/*
 * Regulates the output with a current pair stamped on top of a 1 uOhm resistor. stamp checks that
 * all three pins are wired and registers the element on their nodes. voltChanged derives the pair
 * from the headroom and the admittance, and updateStep re-runs it after a new "Voltage".
 */
#include "components/active/VoltReg.h"

#include <algorithm>
#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"

namespace {

constexpr double kDropout = 0.7;         // V
constexpr double kSettleCurrent = 1e-3;  // A

}  // namespace

VoltReg::VoltReg(std::string type, std::string id) : Component(std::move(type), id), eResistor(id)
{
    // This admittance also scales the pair. For example, an input of 5 V with ref at 0 and a
    // Voltage of 1.2 gives a headroom of 3.8 and 3.8e6 A through 1 uOhm, a drop of exactly 3.8 V,
    // so the output sits at 1.2 V.
    setAdmit(1e6);
    m_pin.resize(3);
    m_pins.resize(3);
    m_pin[0] = new Pin(id + "-input", 0, this);
    m_pin[1] = new Pin(id + "-output", 1, this);
    m_pin[2] = new Pin(id + "-ref", 2, this);
    for (int i = 0; i < 3; ++i)
        setEpin(i, m_pin[static_cast<std::size_t>(i)]);

    joinUpdateList();

    addPropGroup({"Main",
                  {new doubleProp<VoltReg>("Voltage", "Output Voltage", "V", this, &VoltReg::getVoltage,
                                           &VoltReg::setVoltage, 0, "double")},
                  0});
    setPropStr("Voltage", "1.2");
}

VoltReg::~VoltReg() = default;

void VoltReg::setVoltage(double volts)
{
    m_voltage = volts;
    eElement::changed = true;
}

void VoltReg::stamp()
{
    m_connected = m_pin[0]->getNode() && m_pin[1]->getNode() && m_pin[2]->getNode();
    if (m_connected) {
        for (Pin* pin : m_pin)
            pin->getNode()->addNonLinear(this);
        m_pin[0]->createCurrent();
        m_pin[1]->createCurrent();
    }
    eResistor::stamp();
    // Reset after the resistor stamps, so the first pass re-stamps any pair of 1 mA or more.
    m_lastCurrent = 0;
}

void VoltReg::voltChanged()
{
    double vin = m_pin[0]->getVolt();
    // Inputs under 1 uV, negative ones included, count as 0, so the dropout headroom never goes
    // negative.
    if (vin < 1e-6)
        vin = 0;
    const double target = m_pin[2]->getVolt() + m_voltage.load();
    double headroom = vin - target;
    // Example: vin 1.5 and target 1.2 give a headroom of 0.7, so the output is 0.8; vin 0.5 gives
    // a headroom of 0.5, so the output is 0.
    if (headroom < kDropout)
        headroom = std::min(vin, kDropout);
    const double current = admit * headroom;
    if (std::fabs(m_lastCurrent - current) < kSettleCurrent)
        return;

    m_lastCurrent = current;
    if (Simulator* sim = Simulator::self())
        sim->setConverged(false);
    if (eNode* input = m_pin[0]->getNode())
        input->stampCurrent(m_pin[0], current);
    if (eNode* output = m_pin[1]->getNode())
        output->stampCurrent(m_pin[1], -current);
}

void VoltReg::updateStep()
{
    // takeChanged runs first, so the flag is cleared even when the pins are not all wired; that
    // change then waits for the next stamp.
    if (eElement::takeChanged() && m_connected)
        voltChanged();
}

ITEM_CLASS(VoltReg, "VoltReg")
