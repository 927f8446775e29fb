/*
 * Converts the input bits into an output voltage. voltChanged reads the value and schedules an
 * event after the gate delay. runEvent then sets the output's high level to the scaled voltage and
 * drives the output high.
 */
#include "components/logic/DAC.h"

#include <algorithm>
#include <cstdint>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

DAC::DAC(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    setNumBits(8);
    setNumOutputs(1, "Out", 0, 0);

    addPropGroup(
        {"Main",
         {new intProp<DAC>("Num_Bits", "Size", "_Bits", this, &IoComponent::getNumInputs, &DAC::setNumBits, 2, "uint"),
          new doubleProp<DAC>("Vref", "Reference Voltage", "V", this, &DAC::getVref, &DAC::setVref, 0, "double")},
         2},
        true);
    addElectricAndTiming(joinProps({getInputProps(), {invertInputsProp()}}));
}

bool DAC::setNumBits(int bits)
{
    if (!accept_within(Component::getId(), "Num_Bits", bits, 1, kMaxBits))
        return false;
    // The rebuild stops a running run before the step could read the new
    // full scale.
    setNumInputs(bits, "D", 0, 0);
    setNumOutputs(1, "Out", 0, 0);
    // The full scale is computed in 64 bits: 8 bits give 255 and 31 bits give 2147483647.
    m_maxValue = static_cast<double>((std::uint64_t{1} << bits) - 1);
    return true;
}

void DAC::stamp()
{
    watchInputs();
    // The output is driven high from the start, at whatever high level the pin already holds.
    m_outPins[0]->setOutState(true);
}

void DAC::voltChanged()
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < m_inPins.size(); ++i) {
        if (m_inPins[i]->getInpState())
            value |= 1u << i;
    }
    // With at most 31 inputs the value is at most 2^31 - 1, so it fits a non-negative int.
    m_dacValue = static_cast<int>(value);
    // A negative count of gate delays gives no delay; the bound keeps the
    // event time within the clock.
    const double delay = std::clamp(m_gateDelay.load() * m_propGates.load(), 0.0, 1e18);
    if (Simulator* sim = Simulator::self())
        sim->addEvent(static_cast<std::uint64_t>(delay), element());
}

void DAC::runEvent()
{
    IoPin* out = m_outPins[0];
    // Example: 8 bits, value 128 and Vref 5 give 128 x 5 / 255, about 2.51 V.
    out->setOutHighV(m_dacValue * m_vRef / m_maxValue);
    out->setOutState(true);
}

ITEM_CLASS(DAC, "DAC")
