#include "components/logic/ADC.h"

#include <cstdint>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

ADC::ADC(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    setNumBits(8);

    addPropGroup(
        {"Main",
         {new intProp<ADC>("Num_Bits", "Size", "_Bits", this, &IoComponent::getNumOutputs, &ADC::setNumBits, 2, "uint"),
          new doubleProp<ADC>("Vref", "Reference Voltage", "V", this, &ADC::getVref, &ADC::setVref, 0, "double")},
         2},
        true);
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps()}));
}

bool ADC::setNumBits(int bits)
{
    if (!accept_within(Component::getId(), "Num_Bits", bits, 1, kMaxBits))
        return false;
    // The rebuild stops a running run before the step could read the new
    // full scale.
    setNumOutputs(bits, "D", 0, 0);
    setNumInputs(1, "In", 0, 0);
    m_maxValue = static_cast<double>((std::uint64_t{1} << bits) - 1);
    return true;
}

bool ADC::setVref(double volts)
{
    if (!accept_above(Component::getId(), "Vref", volts, 0))
        return false;
    m_vRef = volts;
    return true;
}

void ADC::stamp()
{
    watchInputs();
    LogicComponent::stamp();
}

void ADC::voltChanged()
{
    const double x = m_inPins[0]->getVolt() * m_maxValue / m_vRef + 0.1;
    // Below 0 V gives code 0 and above full scale the full scale, where a
    // plain conversion would wrap round.
    std::uint32_t code = 0;
    if (x >= m_maxValue)
        code = static_cast<std::uint32_t>(m_maxValue);
    else if (x > 0)
        code = static_cast<std::uint32_t>(x);
    m_nextOutWord = code;
    updateOutputs();
}

ITEM_CLASS(ADC, "ADC")
