/*
 * An n-channel D latch built on LogicComponent. The constructor makes the output-enable, clock and
 * reset pins, sets eight channels and the "Enable" trigger, and declares the properties. Each
 * stamp picks which nodes wake the device. voltChanged then reads the enable, clock and reset
 * pins, builds the next output word from the data inputs and hands it to updateOutputs.
 */
#include "components/logic/LatchD.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

LatchD::LatchD(std::string type, std::string id) : LogicComponent(std::move(type), id)
{
    setOePin(createPin("IR00OE", id + "-Pin_outEnable"));
    setClockPin(new IoPin(id + "-Pin_clock", 0, this, IoPin::input));
    m_resetPin = createPin("IL03RST", id + "-Pin_reset");
    // Listing the reset pin among the other pins puts it in getPins.
    m_otherPins.push_back(m_resetPin);
    setTriggerMode(triggerEnable);
    setChannels(8);
    setTrigger("Enable");

    using T = LatchD;
    addPropGroup(
        {"Main",
         {new intProp<T>("Channels", "Size", "_Channels", this, &T::getChannels, &T::setChannels, 2, "uint"),
          triggerProp(), new boolProp<T>("UseRS", "Reset Pin", "", this, &T::getUseRS, &T::setUseRS, 2, "bool")},
         2},
        true);
    addElectricAndTiming(
        joinProps({getInputProps(), {invertInputsProp(), tristateProp(0)}, getOutputProps(), getOutputTypeProps()}));
}

bool LatchD::setChannels(int channels)
{
    if (!accept_within(Component::getId(), "Channels", channels, 1, kMaxOutputs))
        return false;
    // The same count returns early, so the pins are not rebuilt.
    if (channels == m_channels)
        return true;
    setNumInputs(channels, "D", 0, 0);
    setNumOutputs(channels, "O", 0, 0);
    m_channels = channels;
    return true;
}

void LatchD::setUseRS(bool use)
{
    m_useRS = use;
    if (!use)
        m_resetPin->removeConnector();
}

void LatchD::stamp()
{
    // In clock mode only the clock wakes the device, so the data inputs stay unwatched; the reset
    // pin is watched in every mode.
    if (m_triggerMode != triggerClock)
        watchInputs();
    m_resetPin->watchNode(element(), true);
    LogicComponent::stamp();
}

void LatchD::voltChanged()
{
    if (m_tristate)
        updateOutEnabled();
    updateClock();
    if (m_useRS && m_resetPin->getInpState())
        m_nextOutWord = 0;
    // A load comes after the reset, so the data win over it.
    if (m_clockState == clockRising) {
        m_nextOutWord = 0;
        for (std::size_t i = 0; i < m_inPins.size(); ++i) {
            // Input i sets bit i: with three channels and in0 and in2 high, the word is 0b101 = 5.
            if (m_inPins[i]->getInpState())
                m_nextOutWord |= 1u << i;
        }
    }
    updateOutputs();
}

ITEM_CLASS(LatchD, "LatchD")
