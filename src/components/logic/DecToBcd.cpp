/*
 * Encodes the highest active input line as a four-bit value on the outputs. On every input change
 * it scans the lines from the top down, and the output-enable pin gates the result.
 */
#include "components/logic/DecToBcd.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

DecToBcd::DecToBcd(std::string type, std::string id) : LogicComponent(std::move(type), id)
{
    init({"OR03 A", "OR04 B", "OR05 C", "OR06 D"});
    // The inputs are created after init has made the four outputs, and set16Bits later rebuilds
    // them with the same arguments.
    setNumInputs(m_lineCount, "D", 1, 0);
    setOePin(createPin("IU03OE ", id + "-in15"));

    addPropGroup({"Main",
                  {new boolProp<DecToBcd>("_16_Bits", "16 Bits", "", this, &DecToBcd::get16Bits, &DecToBcd::set16Bits,
                                          2, "bool")},
                  2},
                 true);
    addElectricAndTiming(joinProps({getInputProps(), {invertInputsProp()}, getOutputProps(), getOutputTypeProps()}));
}

void DecToBcd::set16Bits(bool use)
{
    m_use16Bits = use;
    const int lines = use ? 16 : 10;
    setNumInputs(lines, "D", 1, 0);
    m_lineCount = lines;  // the step reads it: only once the run has stopped
}

void DecToBcd::stamp()
{
    watchInputs();
    LogicComponent::stamp();
}

void DecToBcd::voltChanged()
{
    updateOutEnabled();
    unsigned value = 0;
    // Example: with in2 and in6 high, the scan stops at k = 6 and outputs 7 (0111).
    for (int k = m_lineCount - 2; k >= 0; --k) {
        if (m_inPins[static_cast<std::size_t>(k)]->getInpState()) {
            value = static_cast<unsigned>(k) + 1;
            break;
        }
    }
    m_nextOutWord = value;
    updateOutputs();
}

ITEM_CLASS(DecToBcd, "DecToBcd")
