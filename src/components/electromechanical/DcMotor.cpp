/*
 * Models the motor as a resistor whose shaft angle is the time integral of the terminal voltage,
 * scaled by the nominal voltage and speed. voltChanged and updateStep both call integrate, which
 * adds the voltage held since the previous call. updateStep then turns that sum into shaft
 * movement, clears it and sends the position to the linked components.
 */
#include "components/electromechanical/DcMotor.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

DcMotor::DcMotor(std::string type, std::string id) : LinkedComponent(std::move(type), id, "Link"), eResistor(id)
{
    addPinPair();
    setEpin(0, m_pin[0]);
    setEpin(1, m_pin[1]);

    joinUpdateList();

    addPropGroup({"Main",
                  {new intProp<DcMotor>("RPM_Nominal", "Nominal Speed", "_RPM", this, &DcMotor::getRpm,
                                        &DcMotor::setRpm, 0, "int"),
                   new doubleProp<DcMotor>("Volt_Nominal", "Nominal Voltage", "V", this, &DcMotor::getVoltNominal,
                                           &DcMotor::setVoltNominal, 0, "double"),
                   new doubleProp<DcMotor>("Resistance", "Resistance", "Ω", this, &eResistor::getRes,
                                           &eResistor::setResSafe, 0, "double")},
                  0});
}

DcMotor::~DcMotor() = default;

void DcMotor::setRpm(int rpm)
{
    if (rpm <= 0)
        rpm = 1;
    m_rpm = rpm;
    // Nominal speed in position units a second is rpm / 60 turns x 5760, so 60 RPM gives 5760.
    m_speedFactor = rpm * 96.0;
}

bool DcMotor::setVoltNominal(double volts)
{
    // Every integrated sample is divided by the nominal voltage, so zero or a value that is not
    // finite is refused.
    if (volts == 0 || !std::isfinite(volts))
        return refuse_value(Component::getId(), "Volt_Nominal", volts, "would make the speed not a number");
    m_voltNominal = volts;
    return true;
}

void DcMotor::initialize()
{
    m_voltage = 0;
    m_position = 0;
    m_sum = 0;
    m_lastTime = 0;
}

void DcMotor::stamp()
{
    // With a terminal unconnected nothing is watched, and integration happens only in updateStep.
    if (m_pin[0]->getNode() && m_pin[1]->getNode()) {
        m_pin[0]->watchNode(this, true);
        m_pin[1]->watchNode(this, true);
    }
    eResistor::stamp();
}

// The voltage read last held since the last integration.
void DcMotor::integrate()
{
    const std::uint64_t now = Simulator::self()->getSimTime();
    const double dt = static_cast<double>(now - m_lastTime) / 1e12;
    m_lastTime = now;
    // Sim time is in ps. The voltage held since the previous call is added before the new one is
    // read: 5 V at 5 V nominal for 10 ms adds 0.01.
    m_sum += m_voltage / m_voltNominal.load() * dt;
    m_voltage = m_pin[1]->getVolt() - m_pin[0]->getVolt();
}

void DcMotor::voltChanged()
{
    integrate();
}

void DcMotor::updateStep()
{
    integrate();
    // At 60 RPM that 0.01 moves the shaft 57.6 units. remainder folds the result into -2880 ...
    // 2880.
    m_position = std::remainder(m_sum * m_speedFactor.load() + m_position, kTurn);
    m_sum = 0;
    if (m_linked.empty())
        return;
    const double e = m_position * 1000 / kTurn;
    // Position 1440 gives e = 250 and sends 750; position -1440 gives e = -250 and sends 250.
    const double value = e > 0 ? 1000 - e : 0.0 - e;
    sendLinkedValue(value);
}

ITEM_CLASS(DcMotor, "DcMotor")
