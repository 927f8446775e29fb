/*
 * Adds two n-bit numbers and a carry in one step each time a watched input changes. The carry pins
 * are made once and kept at index 0 of the input and output lists. setBits rebuilds only the
 * numbered pins around them. voltChanged packs the carry out into bit 0 and the sum above it, so
 * output pin 0 is always the carry.
 */
#include "components/logic/FullAdder.h"

#include <cstdint>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

FullAdder::FullAdder(std::string type, std::string id) : LogicComponent(std::move(type), id)
{
    m_carryInPin = createPin("IR01Ci", id + "-ci");
    m_carryOutPin = createPin("OR03Co", id + "-co");
    // The carries must sit at index 0 before the first setBits, which erases index 0 and puts them
    // back; m_bits starts at 0, so setBits(1) does rebuild.
    m_inPins.push_back(m_carryInPin);
    m_outPins.push_back(m_carryOutPin);
    setBits(1);

    addPropGroup(
        {"Main",
         {new intProp<FullAdder>("Bits", "Size", "_bits", this, &FullAdder::getBits, &FullAdder::setBits, 2, "uint")},
         2},
        true);
    // The Electric group is the standard input list followed by the standard output list.
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps()}));
}

bool FullAdder::setBits(int bits)
{
    if (!accept_at_most(Component::getId(), "Bits", bits, kMaxBits))
        return false;
    // A count of 0 or below is treated as 1; if the count is unchanged, nothing is rebuilt.
    const int n = bits < 1 ? 1 : bits;
    if (n == m_bits)
        return true;
    // The carry pins stay out of the rebuild, with their wires.
    Simulator::stopCurrentRun();
    // setNumInputs and setNumOutputs delete every pin in their list, so the carries are lifted out
    // first to keep them and their wires.
    m_inPins.erase(m_inPins.begin());
    m_outPins.erase(m_outPins.begin());
    // Numbering starts at 11: A takes in11 to in(10+n) and B the n ids after it.
    setNumInputs(2 * n, "I", 0, 11);
    setNumOutputs(n, "S", 0, 11);
    m_inPins.insert(m_inPins.begin(), m_carryInPin);
    m_outPins.insert(m_outPins.begin(), m_carryOutPin);
    m_bits = n;
    return true;
}

Pin* FullAdder::getPinByName(const std::string& name)
{
    // Index 0 holds the carry, so A0 is at index 1 and "in1" is the pin after it.
    if (name == "in0")
        return m_inPins[1];
    if (name == "in1")
        return m_inPins[2];
    if (name == "in2")
        return m_carryInPin;
    if (name == "out0")
        return m_outPins[1];
    if (name == "out1")
        return m_carryOutPin;
    return nullptr;
}

void FullAdder::stamp()
{
    // Every run starts with all outputs low and both words at 0.
    resetOutputs();
    watchInputs();
}

void FullAdder::voltChanged()
{
    const auto n = static_cast<std::size_t>(m_bits);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A bit i is at index 1+i; B bit i is at index 1+n+i.
        if (m_inPins[1 + i]->getInpState())
            a |= std::uint64_t{1} << i;
        if (m_inPins[1 + n + i]->getInpState())
            b |= std::uint64_t{1} << i;
    }
    const std::uint64_t sum = (m_carryInPin->getInpState() ? 1u : 0u) + a + b;
    const std::uint64_t full = std::uint64_t{1} << n;
    // Example with n=2, A=3, B=1 and carry 1: the sum is 5 and full is 4, so the word is (1<<1)|1
    // = 3. Carry out and S0 are high and S1 is low.
    m_nextOutWord = static_cast<std::uint32_t>(((sum % full) << 1) | (sum >= full ? 1u : 0u));
    updateOutputs();
}

ITEM_CLASS(FullAdder, "FullAdder")
