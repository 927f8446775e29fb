/*
 * Combinational gate base: counts the inputs that read high and turns that count into one output
 * level through calcOutput, which is AND here. A subclass passes its minimum input count and may
 * override calcOutput.
 */
#include "components/logic/Gate.h"

#include "framework/IoPin.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

Gate::Gate(std::string type, std::string id, int minInputs)
    : LogicComponent(std::move(type), std::move(id)), m_minInputs(minInputs)
{
    // A negative start gives the single output the id "<id>-out", with no number.
    IoComponent::setNumOutputs(1, "", -1, 0);
    setNumInputs(minInputs);
}

bool Gate::setNumInputs(int count)
{
    if (!accept_within(Component::getId(), "Num_Inputs", count, m_minInputs, kMaxInputs))
        return false;
    // Start and number 0 give the ids in0, in1 and onward.
    return IoComponent::setNumInputs(count, "", 0, 0);
}

bool Gate::calcOutput(int highCount)
{
    // Example: with 3 inputs, 3 high gives true and 2 high gives false.
    return highCount == static_cast<int>(m_inPins.size());
}

void Gate::voltChanged()
{
    if (m_tristate)
        updateOutEnabled();
    int highCount = 0;
    for (IoPin* pin : m_inPins) {
        if (pin->getInpState())
            ++highCount;
    }
    // The level becomes bit 0 of the next word. updateOutputs drives the pin only when that
    // differs from the current word.
    m_nextOutWord = calcOutput(highCount) ? 1u : 0u;
    updateOutputs();
}

void Gate::stamp()
{
    LogicComponent::stamp();
    watchInputs();
    // The run starts from the initial level, not from the inputs.
    m_outPins[0]->setOutState(m_initHigh);
    // Both words are set to the initial level, so nothing is driven until a computed level differs
    // from it.
    m_outWord = m_initHigh ? 1u : 0u;
    m_nextOutWord = m_outWord;
}

std::vector<comProperty*> Gate::getOutputProps()
{
    std::vector<comProperty*> props = IoComponent::getOutputProps();
    props.push_back(new boolProp<Gate>("initHigh", "Initial High State", "", this, &Gate::isInitHigh,
                                       &Gate::setInitHigh, 0, "bool"));
    return props;
}

comProperty* Gate::numInputsProp(const std::string& unit)
{
    // The cast picks the one-argument overload; the using-declaration also brings the
    // four-argument one into scope.
    return new intProp<Gate>("Num_Inputs", "Input Size", unit, this, &IoComponent::getNumInputs,
                             static_cast<bool (Gate::*)(int)>(&Gate::setNumInputs), 2, "uint");
}
