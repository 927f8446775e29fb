/*
 * A single LED that forwards its forward current to linked components. The constructor wires the
 * two pins to the element and exposes the hidden Links property. voltChanged sends the current
 * only once the LED evaluation has converged.
 */
#include "components/outputs/Led.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "properties/propertyAdapters.h"

Led::Led(std::string type, std::string id) : LedBase(std::move(type), id)
{
    linker = true;
    addPinPair();
    setEpin(0, m_pin[0]);
    setEpin(1, m_pin[1]);

    addPropGroup(
        {"Hidden",
         {new stringProp<Led>("Links", "Links", "", this, &Linkable::getLinks, &Linkable::setLinks, 0, "string")},
         1},
        true);
    handleOtherLinkSpelling(*this, "Links");  // "Link" in an item line is read as "Links"
}

void Led::voltChanged()
{
    eLed::voltChanged();
    if (!converged)
        return;
    sendLinkedValue(current);
}

ITEM_CLASS(Led, "Led")
