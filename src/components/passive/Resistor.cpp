/*
 * Builds the fixed resistor: its component pins are also its element's pins, and its one
 * "Resistance" property reads and writes the element directly, starting at 100 ohms.
 */
#include "components/passive/Resistor.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "properties/propertyAdapters.h"

Resistor::Resistor(std::string type, std::string id) : Comp2Pin(std::move(type), id), eResistor(id)
{
    m_pins[0] = m_pin[0];
    m_pins[1] = m_pin[1];

    addPropGroup({"Main",
                  {new doubleProp<Resistor>("Resistance", "Resistance", "Ω", this, &Resistor::getRes,
                                            &Resistor::setResSafe, 0, "double")},
                  0});
    setPropStr("Resistance", "100");
}

Resistor::~Resistor() = default;

ITEM_CLASS(Resistor, "Resistor")
