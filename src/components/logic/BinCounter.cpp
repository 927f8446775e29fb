/*
 * Counts rising clock edges modulo Max_Value + 1 and drives a single Q output. The constructor
 * takes the clock, reset and set pins from the init list and applies their polarity. stamp zeroes
 * the count and watches reset and set, so these act without a clock edge. voltChanged then handles
 * reset first, then set, and only then a counted edge.
 */
#include "components/logic/BinCounter.h"

#include <cstdint>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

BinCounter::BinCounter(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    init({"IL01>", "IL02R", "IU01S", "OR01Q"});
    setClockPin(m_inPins[0]);
    m_resetPin = m_inPins[1];
    m_setPin = m_inPins[2];
    // The set pin starts off its wire, which matches the default of Pin_SET off.
    m_setPin->removeConnector();
    applyPolarity();

    using T = BinCounter;
    addPropGroup({"Main",
                  {new boolProp<T>("Pin_SET", "Use Set Pin", "", this, &T::getUseSetPin, &T::setUseSetPin, 2, "bool"),
                   clockInvertedProp(0),
                   new boolProp<T>("Reset_Inverted", "Set/Reset Inverted", "", this, &T::getResetInverted,
                                   &T::setResetInverted, 0, "bool"),
                   new intProp<T>("Max_Value", "Count to", "", this, &T::getMaxValue, &T::setMaxValue, 0, "uint")},
                  2},
                 true);
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps()}));
}

void BinCounter::applyPolarity()
{
    // Inversion re-stamps an input pin.
    SimPause pause;
    m_resetPin->setInverted(m_resetInverted);
    m_setPin->setInverted(m_useSetPin && m_resetInverted);
}

void BinCounter::setResetInverted(bool inverted)
{
    m_resetInverted = inverted;
    applyPolarity();
}

void BinCounter::setUseSetPin(bool use)
{
    m_useSetPin = use;
    if (!use)
        m_setPin->removeConnector();
    applyPolarity();
}

void BinCounter::stamp()
{
    m_counter = 0;
    m_resetPin->watchNode(element(), true);
    m_setPin->watchNode(element(), true);
    LogicComponent::stamp();
}

void BinCounter::voltChanged()
{
    updateClock();
    // The top value is read once, so a single evaluation uses one value even while the host thread
    // changes Max_Value.
    const int top = m_maxValue;
    if (m_resetPin->getInpState()) {
        m_counter = 0;
        m_nextOutWord = 0;
    } else if (m_setPin->getInpState()) {
        m_nextOutWord = 1;
        // Loading the top value means the next rising edge wraps the count back to 0.
        m_counter = top;
    } else if (m_clockState == clockRising) {
        // Counted wide: a count at the largest top value still wraps to 0.
        const std::int64_t count = std::int64_t{m_counter} + 1;
        // Example with a top value of 1: the first edge gives count 1 and Q high; the second gives
        // 2, which is above 1, so the count returns to 0 and Q goes low.
        if (count > top) {
            m_counter = 0;
            m_nextOutWord = 0;
        } else {
            m_counter = static_cast<int>(count);
            if (count == top)
                m_nextOutWord = 1;
        }
    }
    updateOutputs();
}

ITEM_CLASS(BinCounter, "Counter")
