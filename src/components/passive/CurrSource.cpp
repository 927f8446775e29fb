/*
 * A one-pin current source built on VarSource's value and range. The constructor adds the value
 * and maximum properties and sets the maximum to 1 A. stamp only prepares the pin's current slot,
 * and each window with a pending change stamps the present value into the pin's node.
 */
#include "components/passive/CurrSource.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"

CurrSource::CurrSource(std::string type, std::string id) : VarSource(std::move(type), id)
{
    m_pin.resize(1);
    m_pin[0] = new Pin(id + "-outPin", 0, this);

    addPropGroup({"Main",
                  {new doubleProp<CurrSource>("Value_Amp", "Current Value", "A", this, &VarSource::getValue,
                                              &VarSource::setValue, 0, "double"),
                   new doubleProp<CurrSource>("MaxValue", "Max. Current", "A", this, &VarSource::getMaxValue,
                                              &VarSource::setMaxValue, 0, "double")},
                  0});
    setPropStr("MaxValue", "1 A");
}

CurrSource::~CurrSource() = default;

void CurrSource::stamp()
{
    m_pin[0]->createCurrent();
}

void CurrSource::updateStep()
{
    // takeChanged clears the flag, so each change is stamped once; with an unconnected pin the
    // change is still consumed.
    if (!eElement::takeChanged())
        return;
    if (eNode* node = m_pin[0]->getNode())
        node->stampCurrent(m_pin[0], getValue());
}

ITEM_CLASS(CurrSource, "Current Source")
