#include "components/active/BJT.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

BJT::BJT(std::string type, std::string id) : Component(std::move(type), id), eBJT(id)
{
    m_pin.resize(3);
    m_pin[0] = new Pin(id + "-collector", 0, this);
    m_pin[1] = new Pin(id + "-emiter", 1, this);
    m_pin[2] = new Pin(id + "-base", 0, this);
    for (int i = 0; i < 3; ++i)
        setEpin(i, m_pin[static_cast<std::size_t>(i)]);

    joinUpdateList();

    addPropGroup(
        {"Main",
         {new boolProp<BJT>("PNP", "PNP", "", this, &BJT::isPnp, &BJT::setPnp, 0, "bool"),
          new doubleProp<BJT>("Gain", "Gain", "", this, &BJT::getGain, &BJT::setGain, 0, "double"),
          new doubleProp<BJT>("Vcrit", "Threshold", "V", this, &BJT::getThreshold, &BJT::setThreshold, 0, "double")},
         0});
}

BJT::~BJT() = default;

void BJT::updateStep()
{
    // voltChanged takes the flag itself (and forces a full evaluation).
    if (eElement::changed.load())
        eBJT::voltChanged();
}

// The element keeps its value when it cannot take the new one: whatever it
// did not store was refused.
bool BJT::setGain(double gain)
{
    eBJT::setGain(gain);
    return getGain() == gain || refuse_value(Component::getId(), "Gain", gain, "is not above 0");
}

bool BJT::setThreshold(double volts)
{
    eBJT::setThreshold(volts);
    return getThreshold() == volts
           || refuse_value(Component::getId(), "Vcrit", volts, "gives no usable saturation current");
}

ITEM_CLASS(BJT, "BJT")
