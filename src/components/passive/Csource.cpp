/*
 * Builds the controlled source from two control pins, which are the inherited resistor's element
 * pins, and two output pins that only take stamps. Each setter stores its atomic and calls
 * settingChanged. That raises the element flag and, while no run goes on, runs updateStep at once.
 * updateStep takes the flag and calls updateSource, which re-stamps the control conductance, the
 * output admittance and either a fixed output or, through voltChanged, one that follows the
 * control pins. stamp at a run's start rebuilds the output pins' links and forces one such update.
 */
#include "components/passive/Csource.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"

// Only the control pins become the resistor's element pins; the output pins are listed on the
// component but are stamped directly through their nodes by updateSource and stampOutput.
Csource::Csource(std::string type, std::string id) : Component(std::move(type), id), eResistor(id)
{
    m_pin.resize(4);
    m_cpPin = new Pin(id + "-cpPin", 0, this);
    m_cmPin = new Pin(id + "-cmPin", 1, this);
    m_pin[0] = m_cpPin;
    m_pin[1] = m_cmPin;
    setEpin(0, m_cpPin);
    setEpin(1, m_cmPin);
    m_s1Pin = new Pin(id + "-s1Pin", 0, this);
    m_s2Pin = new Pin(id + "-s2Pin", 1, this);
    m_pin[2] = m_s1Pin;
    m_pin[3] = m_s2Pin;

    // Registers for the per-window updateStep calls that apply settings raised during a run.
    joinUpdateList();

    addPropGroup({"Main",
                  {new boolProp<Csource>("CurrSource", "Current Source", "", this, &Csource::isCurrSource,
                                         &Csource::setCurrSource, 0, "bool"),
                   new boolProp<Csource>("CurrControl", "Current Controlled", "", this, &Csource::isCurrControl,
                                         &Csource::setCurrControl, 2, "bool"),
                   new boolProp<Csource>("Control_Pins", "Use Control Pins", "", this, &Csource::getControlPins,
                                         &Csource::setControlPins, 2, "bool"),
                   new doubleProp<Csource>("Gain", "Gain", "", this, &Csource::getGain, &Csource::setGain, 0, "double"),
                   new doubleProp<Csource>("Voltage", "Voltage", "V", this, &Csource::getVoltage, &Csource::setVoltage,
                                           0, "double"),
                   new doubleProp<Csource>("Current", "Current", "A", this, &Csource::getCurrent, &Csource::setCurrent,
                                           0, "double")},
                  0});
}

Csource::~Csource() = default;

void Csource::setCurrSource(bool current)
{
    m_currSource = current;
    settingChanged();
}

void Csource::setCurrControl(bool current)
{
    m_currControl = current;
    settingChanged();
}

void Csource::setControlPins(bool pins)
{
    m_controlPins = pins;
    // Turning the pins off can make the source fixed, and its control wires are then removed here
    // on the host thread, never in the step.
    if (isFixed())
        dropControlWires();
    settingChanged();
}

void Csource::setGain(double gain)
{
    m_gain = gain;
    settingChanged();
}

void Csource::setVoltage(double volts)
{
    // Clamped: a setting of -2 V is stored as 0 V, so a fixed voltage output never reverses.
    m_voltage = std::max(0.0, volts);
    settingChanged();
}

void Csource::setCurrent(double amperes)
{
    m_current = std::max(0.0, amperes);
    settingChanged();
}

bool Csource::setLinkedTo(Linkable* linkable)
{
    // The base call records the link; m_hasLinker mirrors it in an atomic because the step reads
    // that atomic and not linkedTo.
    const bool recorded = Component::setLinkedTo(linkable);
    m_hasLinker = linkedTo != nullptr;
    if (isFixed())
        dropControlWires();
    settingChanged();
    return recorded;
}

void Csource::settingChanged()
{
    // The flag is raised after the setter stored its atomic, so a step that takes the flag reads
    // the new value; while stopped no step takes it, hence the direct updateStep.
    eElement::changed = true;
    if (!Simulator::runGoingOn())
        updateStep();
}

void Csource::dropControlWires()
{
    m_cpPin->removeConnector();
    m_cmPin->removeConnector();
}

void Csource::stamp()
{
    if (isFixed())
        dropControlWires();  // wires that came after the source turned fixed
    // Set before the base stamp so the resistor stamps the present mode: about 1e9 S between the
    // control pins for current control, 1e-9 S otherwise.
    admit = controlAdmittance();
    eResistor::stamp();
    // The output pins are not the resistor's, so their links to each other's node and their
    // current slots are set up here for stampOutput.
    m_s1Pin->setOtherNode(m_s2Pin->getNode());
    m_s2Pin->setOtherNode(m_s1Pin->getNode());
    m_s1Pin->createCurrent();
    m_s2Pin->createCurrent();
    // Forcing the flag makes the updateStep below stamp the output during stamp itself, even if no
    // setting changed since the last run.
    m_controlValue = 0;
    eElement::changed = true;
    updateStep();
}

void Csource::updateStep()
{
    if (eElement::takeChanged())
        updateSource();
}

void Csource::updateSource()
{
    setAdmit(controlAdmittance());
    // Norton form of a voltage output: 5 V is stamped as 5 / 1e-9 = 5e9 A against the roughly 1e9
    // S here, which gives about 5 V; a current output adds no admittance.
    const double output = m_currSource.load() ? 0 : kShort;
    for (Pin* pin : {m_s1Pin, m_s2Pin}) {
        if (eNode* node = pin->getNode())
            node->stampAdmit(pin, output);
    }

    const bool pins = m_controlPins.load();
    // A fixed current source stamps -I, so 1 A goes into output 2's node; a linked source also
    // reads the pins here until setLinkedValue pushes a value.
    if (pins || m_hasLinker.load())
        voltChanged();
    else if (m_currSource.load())
        stampOutput(-m_current.load());
    else
        stampOutput(m_voltage.load() / kOpen);

    // Only a source that follows its control pins listens to them.
    const bool watch = pins && m_cpPin->getNode() && m_cmPin->getNode();
    // Watching is switched off as well as on at each update, so a source that goes fixed or
    // link-only stops reacting to the control nodes.
    m_cpPin->watchNode(this, watch);
    m_cmPin->watchNode(this, watch);
}

double Csource::outputFor(double controlVolts) const
{
    // Current output: e.g. gain 0.5 and vc = 2 V give s = -2, stamped as -1 A, so 1 A flows into
    // output 2's node.
    if (m_currSource.load())
        return -controlVolts;
    // Voltage output: the control voltage becomes a Norton current over kOpen, e.g. 2 V gives 2e9
    // A against the output's 1e9 S.
    return controlVolts == 0 ? 0 : controlVolts / kOpen;
}

void Csource::voltChanged()
{
    const double vc = m_cpPin->getVolt() - m_cmPin->getVolt();
    m_controlValue = vc;
    double s = outputFor(vc);
    if (m_currControl.load())
        s *= admit;  // the control current is vc x Gc
    stampOutput(s * m_gain.load());
}

void Csource::setLinkedValue(double value, int)
{
    double s;
    if (m_currControl.load()) {
        // A control current, seen as the voltage it would make across Gc.
        m_controlValue = value / admit;
        s = admit * outputFor(m_controlValue);
    } else {
        m_controlValue = value;
        s = outputFor(value);
    }
    stampOutput(s * m_gain.load());
}

void Csource::stampOutput(double current)
{
    // Equal and opposite stamps on the two output nodes; the side of an unconnected output pin is
    // skipped.
    if (eNode* node = m_s1Pin->getNode())
        node->stampCurrent(m_s1Pin, current);
    if (eNode* node = m_s2Pin->getNode())
        node->stampCurrent(m_s2Pin, -current);
}

ITEM_CLASS(Csource, "Csource")
