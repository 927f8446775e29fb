#pragma once

#include <string>
#include <vector>

#include "components/logic/LogicComponent.h"

// Base of the combinational gates: inputs "<id>-in<k>" and one output
// "<id>-out". Whenever a watched input node changes, the number of inputs
// that read high maps to the output level through calcOutput, and the
// output follows at once.
//
// Every run starts with the output at "initHigh" (AND gate only; false for
// the others), whatever the inputs are: the output follows them from the
// first change of a watched node on.
class Gate : public LogicComponent
{
public:
    Gate(std::string type, std::string id, int minInputs);

    // "Num_Inputs": from the gate's minimum to 32 inputs; a change stops a
    // running run and rebuilds the inputs, which lose their wires.
    using IoComponent::setNumInputs;
    bool setNumInputs(int count);

    void stamp() override;
    void voltChanged() override;
    // The output level for `highCount` high inputs: all of them (AND, and a
    // buffer's single input).
    virtual bool calcOutput(int highCount);

    void setInitHigh(bool high) { m_initHigh = high; }
    bool isInitHigh() const { return m_initHigh; }

    // The standard output properties followed by "initHigh".
    std::vector<comProperty*> getOutputProps();

    // The most inputs a gate takes.
    static constexpr int kMaxInputs = 32;

protected:
    // "Num_Inputs" with the unit of the gate's kind.
    comProperty* numInputsProp(const std::string& unit);

    bool m_initHigh = false;
    int m_minInputs;
};
