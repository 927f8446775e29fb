/*
 * Holds the address handling shared by the multiplexer and the demultiplexer. setAddrBits sizes
 * the device and strips the wires from selects and lines beyond it. selectValue turns the select
 * levels into a line number, and stamp registers the inputs to be watched before the logic base
 * stamps.
 */
#include "components/logic/Selector.h"

#include <algorithm>

#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Selector::Selector(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    // The output enable is in use from the start.
    m_tristate = true;
}

void Selector::setAddrBits(int bits)
{
    m_addrBits = std::clamp(bits, 1, 3);
    const int count = 1 << m_addrBits;
    Simulator::stopCurrentRun();
    // Tests the unclamped value: 0 clamps to 1 and still drops S1 and S2.
    if (bits <= 2) {
        for (int k = m_addrBits; k < 3; ++k)
            selectPin(k)->removeConnector();
    }
    for (int k = count; k < 8; ++k)
        linePin(k)->removeConnector();
}

void Selector::setAddressBitsProperty(int bits)
{
    if (bits != m_addrBits)
        setAddrBits(bits);
}

comProperty* Selector::addressBitsProp(const std::string& type)
{
    return new intProp<Selector>("Address_Bits", "Address Size", "_bits", this, &Selector::getAddrBits,
                                 &Selector::setAddressBitsProperty, 2, type);
}

unsigned Selector::selectValue()
{
    unsigned value = 0;
    for (int k = 0; k < 3; ++k) {
        // Example: S0 and S2 high give 5.
        if (selectPin(k)->getInpState())
            value |= 1u << k;
    }
    return value;
}

void Selector::stamp()
{
    watchInputs();
    LogicComponent::stamp();
}
