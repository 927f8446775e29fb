/*
 * Drives a seven-segment decoder: four value inputs, seven segment outputs, an output-enable pin
 * and an optional reset pin. Because the device is on the update list, updateStep runs each window
 * and asks the base class whether an evaluation is due. voltChanged then refreshes the output
 * enable, decodes the inputs through the base class and writes the output word.
 */
#include "components/logic/BcdTo7S.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

BcdTo7S::BcdTo7S(std::string type, std::string id) : BcdBase(std::move(type), id)
{
    init({"IL03S0", "IL04S1", "IL05S2", "IL06S3", "OR01a", "OR02b", "OR03c", "OR04d", "OR05e", "OR06f", "OR07g"});
    setOePin(createPin("IU01OE ", id + "-in4"));

    m_resetPin = createPin("IL02RST", id + "-Pin_reset");
    m_otherPins.push_back(m_resetPin);
    // The reset pin starts off its wire and inverted, which matches the defaults of UseRS off and
    // Reset_Inverted on.
    m_resetPin->removeConnector();
    m_resetPin->setInverted(true);

    joinUpdateList();

    using T = BcdTo7S;
    addPropGroup({"Main",
                  {new stringProp<T>("Custom_Segments", "Custom Characters CSV", "", this, &BcdBase::getCustomSegments,
                                     &BcdBase::setCustomSegments, 2, "string"),
                   new boolProp<T>("UseRS", "Reset Pin", "", this, &T::getUseReset, &T::setUseReset, 2, "bool"),
                   new boolProp<T>("Reset_Inverted", "Reset Inverted", "", this, &T::getResetInverted,
                                   &T::setResetInverted, 0, "bool")},
                  0},
                 true);
    addElectricAndTiming(
        joinProps({getInputProps(), {invertInputsProp()}, getOutputProps(), getOutputTypeProps(), {tristateProp(0)}}));
}

void BcdTo7S::setUseReset(bool use)
{
    m_useReset = use;
    if (!use)
        m_resetPin->removeConnector();
}

void BcdTo7S::setResetInverted(bool inverted)
{
    m_resetInverted = inverted;
    SimPause pause;
    m_resetPin->setInverted(inverted);
}

void BcdTo7S::updateStep()
{
    if (evaluationDue())
        voltChanged();
}

void BcdTo7S::stamp()
{
    BcdBase::stamp();
    // The reset pin's node is passed the UseRS setting, so watching follows whether the pin is in
    // use.
    m_resetPin->watchNode(element(), m_useReset);
}

void BcdTo7S::voltChanged()
{
    // The enable is refreshed before updateOutputs, so the outputs are written under the current
    // enable state.
    updateOutEnabled();
    BcdBase::voltChanged();
    const bool reset = m_useReset && m_resetPin->getInpState();
    // The reset zeroes only the word sent out. m_segments keeps the decoded pattern, so the state
    // text still reports it.
    m_nextOutWord = reset ? 0u : m_segments.load();
    updateOutputs();
}

ITEM_CLASS(BcdTo7S, "BcdTo7S")
