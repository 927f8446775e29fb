#include "components/passive/VoltSource.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

VoltSource::VoltSource(std::string type, std::string id) : VarSource(std::move(type), id)
{
    m_pin.resize(1);
    m_outPin = new IoPin(id + "-outPin", 0, this, IoPin::source);
    m_pin[0] = m_outPin;
    m_outPin->setOutHighV(0);
    m_outPin->setOutLowV(0);

    addPropGroup({"Main",
                  {new doubleProp<VoltSource>("Value_Volt", "Current Value", "V", this, &VarSource::getValue,
                                              &VarSource::setValue, 0, "double"),
                   new doubleProp<VoltSource>("MaxValue", "Max. Voltage", "V", this, &VarSource::getMaxValue,
                                              &VarSource::setMaxValue, 0, "double"),
                   new doubleProp<VoltSource>("MinValue", "Min. Voltage", "V", this, &VarSource::getMinValue,
                                              &VarSource::setMinValue, 0, "double")},
                  0});
}

VoltSource::~VoltSource() = default;

void VoltSource::updateStep()
{
    if (!eElement::takeChanged())
        return;
    // The request is taken before the value is read: the setter stores the
    // value before it raises both flags again, so a window that takes the
    // request drives the value that came with it, and a request raised
    // after this point waits for the next window with the flag it raised.
    // (A host update raises the request before its setter runs; a window
    // meanwhile drives the old value, and the setter's flags bring the new
    // one at the next.)
    const bool drive = Component::changed.exchange(false);
    m_outPin->setOutHighV(getValue());
    if (drive)
        m_outPin->setOutState(true);
}

ITEM_CLASS(VoltSource, "Voltage Source")
