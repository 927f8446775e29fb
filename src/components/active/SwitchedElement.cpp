/*
 * Builds the machinery the switched devices share. The constructor makes the component pins and
 * reserves the inner element pins. addDiode and addResistor create the inner elements that wire
 * those pins. Each device's stamp then binds them to this run's nodes and to the mid node that
 * initialize created. updateStep lets a device re-apply its settings and re-run its rule after a
 * host change, and GatedSwitch adds the gate resistor and its three settings.
 */
#include "components/active/SwitchedElement.h"

#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eDiode.h"
#include "kernel/eNode.h"
#include "kernel/eResistor.h"
#include "kernel/midNode.h"
#include "properties/propertyAdapters.h"

namespace {

// Indexed by component pin number, so a device can have at most three pins.
const char* const kPinSuffixes[] = {"-lPin", "-rPin", "-gPin"};

}  // namespace

SwitchedElement::SwitchedElement(std::string type, std::string id, int pins, int elementPins)
    : Component(std::move(type), id), eElement(id)
{
    m_pin.resize(static_cast<std::size_t>(pins));
    for (int i = 0; i < pins; ++i)
        m_pin[static_cast<std::size_t>(i)] = new Pin(id + kPinSuffixes[i], i, this);
    setNumEpins(elementPins);
    joinUpdateList();
}

SwitchedElement::~SwitchedElement() = default;

eDiode* SwitchedElement::addDiode(const char* suffix, ePin* anode, ePin* cathode)
{
    auto diode = std::make_unique<eDiode>(eElement::getId() + suffix);
    diode->setEpin(0, anode);
    diode->setEpin(1, cathode);
    diode->setModel("Diode Default");
    eDiode* made = diode.get();
    // m_inner owns the element; the returned pointer stays valid while this component exists.
    m_inner.push_back(std::move(diode));
    return made;
}

eResistor* SwitchedElement::addResistor(const char* suffix, ePin* pin0, ePin* pin1)
{
    auto resistor = std::make_unique<eResistor>(eElement::getId() + suffix);
    resistor->setEpin(0, pin0);
    resistor->setEpin(1, pin1);
    eResistor* made = resistor.get();
    m_inner.push_back(std::move(resistor));
    return made;
}

eResistor* SwitchedElement::addAntiParallelNetwork()
{
    addDiode("-dio1", getEpin(0), getEpin(1));
    addDiode("-dio2", getEpin(2), getEpin(3));
    // The resistor's second end is the component pin "-rPin" itself, so it needs no binding in
    // bindAntiParallelNetwork.
    return addResistor("-resistor", getEpin(4), m_pin[1]);
}

void SwitchedElement::bindAntiParallelNetwork()
{
    // Element pins 0 and 3 go to the node of "-lPin", and 1, 2 and 4 go to the mid node, matching
    // the wiring that addAntiParallelNetwork made.
    eNode* terminal = pinNode(0);
    getEpin(0)->setNode(terminal);
    getEpin(1)->setNode(m_midNode);
    getEpin(2)->setNode(m_midNode);
    getEpin(3)->setNode(terminal);
    getEpin(4)->setNode(m_midNode);
}

void SwitchedElement::initialize()
{
    m_midNode = new_mid_node(eElement::getId());
}

void SwitchedElement::updateStep()
{
    // takeChanged reads and clears the flag, so each batch of host changes is applied by one
    // update.
    if (!eElement::takeChanged())
        return;
    reapply();
    voltChanged();
}

eNode* SwitchedElement::pinNode(int n) const
{
    return m_pin[static_cast<std::size_t>(n)]->getNode();
}

double SwitchedElement::pinVolt(int n) const
{
    return m_pin[static_cast<std::size_t>(n)]->getVolt();
}

void SwitchedElement::watchPins()
{
    for (Pin* pin : m_pin) {
        if (eNode* node = pin->getNode())
            node->addNonLinear(this);
    }
}

void SwitchedElement::store(std::atomic<double>& setting, double value)
{
    setting = value;
    eElement::changed = true;
}

void SwitchedElement::clearConverged()
{
    // With no Simulator present, nothing is asked.
    if (Simulator* sim = Simulator::self())
        sim->setConverged(false);
}

GatedSwitch::GatedSwitch(std::string type, std::string id, int elementPins)
    : SwitchedElement(std::move(type), std::move(id), 3, elementPins)
{
}

void GatedSwitch::addGate(const char* suffix, int elementPin)
{
    m_gateElementPin = elementPin;
    // The gate resistor joins the gate pin to an inner pin; stampGate later binds that inner pin
    // to the node of "-rPin".
    m_gateResistor = addResistor(suffix, m_pin[2], getEpin(elementPin));
    addPropGroup({"Main",
                  {new doubleProp<GatedSwitch>("GateRes", "Gate Resistance", "Ω", this, &GatedSwitch::getGateRes,
                                               &GatedSwitch::setGateRes, 0, "double"),
                   new doubleProp<GatedSwitch>("TrigCurr", "Trigger Current", "A", this, &GatedSwitch::getTrigCurr,
                                               &GatedSwitch::setTrigCurr, 0, "double"),
                   new doubleProp<GatedSwitch>("HoldCurr", "Holding Current", "A", this, &GatedSwitch::getHoldCurr,
                                               &GatedSwitch::setHoldCurr, 0, "double")},
                  0});
}

void GatedSwitch::stampGate()
{
    // This runs inside the device's stamp, so every start gives the gate resistor the present
    // "GateRes".
    getEpin(m_gateElementPin)->setNode(pinNode(1));
    m_gateResistor->setRes(m_gateRes.load());
}
