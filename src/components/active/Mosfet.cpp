/*
 * Wraps eMosfet as a component with drain, source and gate pins, which are bound in order to the
 * element's pins 0 to 2. A parameter change is applied in the next updateStep, which refreshes the
 * derived values and then evaluates the channel once. The threshold is checked here before the
 * element sees it.
 */
#include "components/active/Mosfet.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

Mosfet::Mosfet(std::string type, std::string id) : Component(std::move(type), id), eMosfet(id)
{
    m_pin.resize(3);
    m_pin[0] = new Pin(id + "-Dren", 0, this);
    m_pin[1] = new Pin(id + "-Sour", 1, this);
    m_pin[2] = new IoPin(id + "-Gate", 0, this, IoPin::input);
    for (int i = 0; i < 3; ++i)
        setEpin(i, m_pin[static_cast<std::size_t>(i)]);

    joinUpdateList();

    addPropGroup({"Main",
                  {new boolProp<Mosfet>("P_Channel", "P Channel", "", this, &Mosfet::isPChannel, &Mosfet::setPChannel,
                                        0, "bool"),
                   new boolProp<Mosfet>("Depletion", "Depletion", "", this, &Mosfet::isDepletion, &Mosfet::setDepletion,
                                        0, "bool")},
                  0});
    addPropGroup(
        {"Electric",
         {new doubleProp<Mosfet>("RDSon", "RDSon", "Ω", this, &Mosfet::getRDSon, &Mosfet::setRDSon, 0, "double"),
          new doubleProp<Mosfet>("Threshold", "Threshold", "V", this, &Mosfet::getThreshold, &Mosfet::setThreshold, 0,
                                 "double")},
         0});
}

Mosfet::~Mosfet() = default;

void Mosfet::updateStep()
{
    // takeChanged clears the flag as it reads it, so each change is applied once. Steps with no
    // change do nothing.
    if (!eElement::takeChanged())
        return;
    // Refreshes the derived values first, because the evaluation that follows reads them.
    updateValues();
    eMosfet::voltChanged();
}

bool Mosfet::setThreshold(double volts)
{
    // A refused value never reaches the element. For example, 10 V itself is refused, while 9.99 V
    // is passed on.
    if (volts >= 10)
        return refuse_value(Component::getId(), "Threshold", volts, "is not below 10");
    eMosfet::setThreshold(volts);
    return true;
}

ITEM_CLASS(Mosfet, "Mosfet")
