#include "components/logic/FlipFlopBase.h"

#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "utils/processRandom.h"

FlipFlopBase::FlipFlopBase(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    using T = FlipFlopBase;
    addPropGroup(
        {"Main",
         {new boolProp<T>("UseRS", "Use Set/Reset Pins", "", this, &T::isUseSetReset, &T::setUseSetReset, 2, "bool"),
          new boolProp<T>("Reset_Inverted", "Set/Reset Inverted", "", this, &T::isSetResetInverted,
                          &T::setSetResetInverted, 2, "bool"),
          clockInvertedProp(2), triggerProp()},
         2},
        true);
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps()}));

    joinUpdateList();
}

void FlipFlopBase::initPins(const std::vector<std::string>& descriptors, int setInput, int resetInput, int clockInput)
{
    init(descriptors);
    m_setPin = m_inPins[static_cast<std::size_t>(setInput)];
    m_resetPin = m_inPins[static_cast<std::size_t>(resetInput)];
    setClockPin(m_inPins[static_cast<std::size_t>(clockInput)]);
    setSetResetInverted(true);
    setClockInverted(false);
}

void FlipFlopBase::setUseSetReset(bool use)
{
    m_useSetReset = use;
    if (!use) {
        m_setPin->removeConnector();
        m_resetPin->removeConnector();
    }
}

void FlipFlopBase::setSetResetInverted(bool inverted)
{
    if (inverted == m_setResetInverted)
        return;
    m_setResetInverted = inverted;
    m_pendingUpdate = true;
    // During a run the step takes it over at its next window, so the pins
    // never change polarity in the middle of a step.
    if (Simulator::runGoingOn())
        return;
    updateStep();
}

void FlipFlopBase::updateStep()
{
    // Called at the start of every window: the common case is a plain read.
    if (!m_pendingUpdate.load(std::memory_order_relaxed) || !m_pendingUpdate.exchange(false))
        return;
    const bool inverted = m_setResetInverted;
    m_setPin->setInverted(inverted);
    m_resetPin->setInverted(inverted);
    voltChanged();
}

bool FlipFlopBase::isSetPinActive()
{
    return m_useSetReset && m_setPin->getInpState();
}

bool FlipFlopBase::isResetPinActive()
{
    return m_useSetReset && m_resetPin->getInpState();
}

bool FlipFlopBase::applySetReset()
{
    const bool set = isSetPinActive();
    const bool reset = isResetPinActive();
    if (!set && !reset)
        return false;
    m_nextOutWord = (set ? 1u : 0u) + (reset ? 2u : 0u);
    updateOutputs();
    return true;
}

void FlipFlopBase::voltChanged()
{
    updateClock();
    // Set and reset act at any time and win over the clock.
    if (applySetReset())
        return;
    if (m_clockState == clockRising)
        calcNextState();
    updateOutputs();
}

void FlipFlopBase::stamp()
{
    const bool q = (process_random() & 1u) != 0;
    m_setPin->watchNode(element(), true);
    m_resetPin->watchNode(element(), true);
    if (m_triggerMode != triggerClock) {
        for (int i = 0; i < m_dataInputs; ++i)
            m_inPins[static_cast<std::size_t>(i)]->watchNode(element(), true);
    }
    LogicComponent::stamp();
    // The run starts from the drawn state, whatever the first evaluation
    // found.
    m_outPins[0]->setOutState(q);
    m_outPins[1]->setOutState(!q);
    m_outWord = q ? kQHigh : kQLow;
    m_nextOutWord = m_outWord;
}
