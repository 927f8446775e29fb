#include "components/active/Diode.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/DiodeModel.h"
#include "kernel/eNode.h"
#include "kernel/midNode.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

Diode::Diode(std::string type, std::string id, bool zener)
    : eDiode(id), LinkedComponent(std::move(type), id, "Link"), m_zener(zener)
{
    addPinPair();

    m_enumUids = diode_model_names();
    m_enumNames = m_enumUids;

    setEpin(0, m_pin[0]);
    setNumEpins(3);  // "-ePin1" and "-ePin2", both on the mid node

    m_resistor = std::make_unique<eResistor>(id + "-resistor");
    m_resistor->setEpin(0, getEpin(2));
    m_resistor->setEpin(1, m_pin[1]);

    setModelType(m_zener ? "zener" : "diode");
    setModel(m_zener ? "Zener Default" : "Diode Default");

    joinUpdateList();

    addPropGroup({"Main",
                  {new stringProp<Diode>("Model", "Model", "", this, &Diode::getModel, &Diode::setModel, 0, "enum")},
                  0});
    addPropGroup({"Electric",
                  {new doubleProp<Diode>("Threshold", "Forward Voltage", "V", this, &Diode::getThreshold,
                                         &Diode::setThreshold, 0, "double"),
                   new doubleProp<Diode>("MaxCurrent", "Max Current", "A", this, &Diode::getMaxCur, &Diode::setMaxCur,
                                         0, "double"),
                   new doubleProp<Diode>("Resistance", "Resistance", "Ω", this, &Diode::getRes, &Diode::setResSafe, 0,
                                         "double")},
                  0});
    addPropGroup({"Advanced",
                  {new doubleProp<Diode>("BrkDownV", "Breakdown Voltage", "V", this, &Diode::getBrkDownV,
                                         &Diode::setBrkDownV, 0, "double"),
                   new doubleProp<Diode>("SatCurrent", "Saturation Current", "nA", this, &Diode::getSatCur,
                                         &Diode::setSatCur, 0, "double"),
                   new doubleProp<Diode>("EmCoef", "Emission Coefficient", "", this, &Diode::getEmCoef,
                                         &Diode::setEmCoef, 0, "double")},
                  0});
    handlePropName("Zener_Volt", [this](const std::string& value) { return setZenerVolt(value); });
}

Diode::~Diode() = default;

void Diode::initialize()
{
    m_midNode = new_mid_node(eElement::getId());
}

void Diode::stamp()
{
    // The series resistor stamps after the junction (it was built later)
    // and finds its inner pin on the mid node.
    getEpin(1)->setNode(m_midNode);
    getEpin(2)->setNode(m_midNode);
    eDiode::stamp();
}

void Diode::voltChanged()
{
    eDiode::voltChanged();
    if (!converged || m_linked.empty())
        return;
    const double current = m_resistor->computeCurrent();
    sendLinkedValue(current);
}

void Diode::updateStep()
{
    // voltChanged takes the flag itself (and forces a full evaluation).
    if (eElement::changed.load())
        voltChanged();
}

double Diode::getRes()
{
    return m_resistor->getRes();
}

void Diode::setResSafe(double resistance)
{
    m_resistor->setResSafe(resistance);
}

bool Diode::setZenerVolt(const std::string& value)
{
    double volts = 0;
    // The attribute is this class's own: it answers true also when the text
    // is refused (with one line), so the loader does not try it again.
    if (const char* reason = leading_number(value, volts))
        refuse_value(Component::getId(), "Zener_Volt", value, reason);
    else
        setBrkDownV(volts);
    return true;
}

// The element keeps its parameters when the new set would not give a usable
// junction; whatever it did not store was refused.
bool Diode::setThreshold(double volts)
{
    if (!(volts >= 0.01))
        return true;  // ignored, as the element does
    const double before = getSatCur();
    eDiode::setThreshold(volts);
    // The saturation current follows from the threshold; it stays only when
    // the value was refused (or asks for the threshold the diode has).
    return getSatCur() != before || std::fabs(getThreshold() - volts) < 1e-9
           || refuse_value(Component::getId(), "Threshold", volts, "gives no usable junction");
}

bool Diode::setSatCur(double amperes)
{
    if (!(amperes > 0))
        return true;  // ignored, as the element does
    eDiode::setSatCur(amperes);
    return getSatCur() == amperes
           || refuse_value(Component::getId(), "SatCurrent", amperes, "gives no usable junction");
}

bool Diode::setEmCoef(double emission)
{
    if (!(emission >= 0.01))
        return true;  // ignored, as the element does
    eDiode::setEmCoef(emission);
    return getEmCoef() == emission || refuse_value(Component::getId(), "EmCoef", emission, "gives no usable junction");
}

bool Diode::setBrkDownV(double volts)
{
    eDiode::setBrkDownV(volts);
    return getBrkDownV() == std::fabs(volts)
           || refuse_value(Component::getId(), "BrkDownV", volts, "gives no usable junction");
}

Component* Diode::construct(std::string type, std::string id)
{
    return new Diode(std::move(type), std::move(id), false);
}

ITEM_CLASS_OWN_CONSTRUCT(Diode, "Diode")
