#include "components/active/OpAmp.h"

#include <cmath>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

constexpr double kNudge = 1e-6;  // V, the trial step of the output
constexpr double kMinOutImp = 1e-9;

}  // namespace

OpAmp::OpAmp(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_pin.resize(5);
    m_inputNinv = new IoPin(id + "-inputNinv", 0, this, IoPin::input);
    m_inputInv = new IoPin(id + "-inputInv", 1, this, IoPin::input);
    m_output = new IoPin(id + "-output", 2, this, IoPin::source);
    m_powerPos = new Pin(id + "-powerPos", 3, this);
    m_powerNeg = new Pin(id + "-powerNeg", 4, this);
    m_pin[0] = m_inputNinv;
    m_pin[1] = m_inputInv;
    m_pin[2] = m_output;
    m_pin[3] = m_powerPos;
    m_pin[4] = m_powerNeg;

    setPowerPins(false);

    joinUpdateList();

    addPropGroup({"Main",
                  {new doubleProp<OpAmp>("Gain", "Gain", "", this, &OpAmp::getGain, &OpAmp::setGain, 0, "double"),
                   new doubleProp<OpAmp>("Out_Imped", "Output Impedance", "Ω", this, &OpAmp::getOutImp,
                                         &OpAmp::setOutImp, 0, "double")},
                  0});
    addPropGroup(
        {"Supply",
         {new boolProp<OpAmp>("Power_Pins", "Use Supply Pins", "", this, &OpAmp::isPowerPins, &OpAmp::setPowerPins, 2,
                              "bool"),
          new boolProp<OpAmp>("Switch_Pins", "Switch Supply Pins", "", this, &OpAmp::isSwitchPins,
                              &OpAmp::setSwitchPins, 2, "bool"),
          new doubleProp<OpAmp>("Volt_Pos", "V+", "V", this, &OpAmp::getVoltPos, &OpAmp::setVoltPos, 0, "double"),
          new doubleProp<OpAmp>("Volt_Neg", "V-", "V", this, &OpAmp::getVoltNeg, &OpAmp::setVoltNeg, 0, "double")},
         0});
}

OpAmp::~OpAmp() = default;

bool OpAmp::setGain(double gain)
{
    if (!accept_at_least(Component::getId(), "Gain", gain, 0))
        return false;
    m_gain = gain;
    eElement::changed = true;
    return true;
}

void OpAmp::setOutImp(double ohms)
{
    m_outImp = ohms >= kMinOutImp ? ohms : kMinOutImp;
    eElement::changed = true;
    if (!Simulator::runGoingOn())
        updateStep();
}

void OpAmp::setPowerPins(bool on)
{
    if (!on) {
        m_powerPos->removeConnector();
        m_powerNeg->removeConnector();
    }
    m_powerPins = on;
}

void OpAmp::setVoltPos(double volts)
{
    m_voltPos = volts;
    eElement::changed = true;
}

void OpAmp::setVoltNeg(double volts)
{
    m_voltNeg = volts;
    eElement::changed = true;
}

void OpAmp::initialize()
{
    m_lastOut = 0;
    m_lastIn = 0;
    m_tolerance = 5e-6;
    m_nudge = false;
    m_secantWeight = kNudge / m_gain.load();
}

void OpAmp::stamp()
{
    // The supply pins are not watched: a new supply voltage alone does not
    // re-run the amplifier.
    for (IoPin* pin : {m_inputNinv, m_inputInv, m_output}) {
        if (eNode* node = pin->getNode())
            node->addNonLinear(this);
    }
    m_output->createCurrent();
}

void OpAmp::stampOutput(double volts)
{
    if (eNode* node = m_output->getNode())
        node->stampCurrent(m_output, volts / m_outImp.load());
}

void OpAmp::voltChanged()
{
    double railPos;
    double railNeg;
    if (m_powerPins.load()) {
        railPos = m_powerPos->getVolt();
        railNeg = m_powerNeg->getVolt();
    } else {
        railPos = m_voltPos.load();
        railNeg = m_voltNeg.load();
    }
    const double d = m_inputNinv->getVolt() - m_inputInv->getVolt();
    double target = m_gain.load() * d;
    if (target > railPos)
        target = railPos;
    else if (target < railNeg)
        target = railNeg;

    Simulator* sim = Simulator::self();
    double y;
    if (!m_nudge) {
        if (std::fabs(m_lastIn - d) < m_tolerance && std::fabs(target - m_lastOut) < m_tolerance)
            return;  // settled
        if (sim)
            sim->setConverged(false);
        y = d > 0 ? m_lastOut + kNudge : m_lastOut - kNudge;
        m_nudge = true;
    } else {
        if (sim)
            sim->setConverged(false);
        m_nudge = false;
        if (d == m_lastIn) {
            y = target;
        } else {
            // The output that makes y = gain x (d - (y - last) x s / nudge),
            // with the loop's response s measured by the nudge.
            const double s = std::fabs(m_lastIn - d);
            y = (m_lastOut * s + d * kNudge) / (s + m_secantWeight);
        }
    }

    double out = y;
    if (y >= railPos)
        out = railPos;
    else if (y <= railNeg)
        out = railNeg;
    // A step that is not finite (rails or inputs the host made unusable)
    // leaves the output where it was.
    if (!std::isfinite(out))
        out = m_lastOut;

    m_lastIn = d;
    m_lastOut = out;
    stampOutput(out);
}

void OpAmp::updateStep()
{
    if (!eElement::takeChanged())
        return;
    // The secant step solves the loop with the gain in force: a gain changed
    // during a run would otherwise leave it aiming at the old one's output.
    m_secantWeight = kNudge / m_gain.load();
    const double impedance = m_outImp.load();
    m_output->applyOpenImp(impedance);
    // The new conductance comes with the pin's own current entry: the output
    // is driven again at its present voltage before the pass.
    stampOutput(m_lastOut);
    voltChanged();
}

ITEM_CLASS(OpAmp, "opAmp")
