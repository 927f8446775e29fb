#pragma once

#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// Adds two unsigned numbers A and B of "Bits" bits (1 to 31) and a carry:
// carry in "<id>-ci", A on "-in11" ... "-in<10 + n>", B on the n inputs
// after; the sum on "-out11" ... "-out<10 + n>" and the carry out "-co".
// In the output word bit 0 is the carry out and bit k sum bit k - 1.
//
// The outputs stay low from the start of a run until an input node changes.
class FullAdder : public LogicComponent
{
public:
    FullAdder(std::string type, std::string id);

    // Below 1 gives 1; above 31 is refused (the word holds the carry and 31
    // sum bits). A change stops a running run and rebuilds the numbered
    // pins; the carry pins keep their wires.
    bool setBits(int bits);
    int getBits() const { return m_bits; }

    // The pin names of a one-bit adder: "in0" A0, "in1" the second input,
    // "in2" the carry in, "out0" S0, "out1" the carry out.
    Pin* getPinByName(const std::string& name) override;

    void stamp() override;
    void voltChanged() override;

    static constexpr int kMaxBits = 31;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    int m_bits = 0;
    IoPin* m_carryInPin;
    IoPin* m_carryOutPin;
};
