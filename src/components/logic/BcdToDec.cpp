/*
 * Decodes four inputs into a one-hot output word: each input change adds up the input bits and
 * raises the single output of that number.
 */
#include "components/logic/BcdToDec.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

BcdToDec::BcdToDec(std::string type, std::string id) : LogicComponent(std::move(type), id)
{
    setNumInputs(4, "S", 0, 0);
    setNumOutputs(10, "O", 0, 0);
    setOePin(createPin("IU01OE ", id + "-in4"));

    addPropGroup({"Main",
                  {new boolProp<BcdToDec>("_16_Bits", "16 Bits", "", this, &BcdToDec::get16Bits, &BcdToDec::set16Bits,
                                          2, "bool")},
                  2},
                 true);
    addElectricAndTiming(joinProps({getInputProps(), {invertInputsProp()}, getOutputProps(), getOutputTypeProps()}));
}

void BcdToDec::set16Bits(bool use)
{
    m_use16Bits = use;
    setNumOutputs(use ? 16 : 10, "O", 0, 0);
}

void BcdToDec::stamp()
{
    watchInputs();
    LogicComponent::stamp();
    // The run starts from output 0, not from the inputs.
    m_outPins[0]->setOutState(true);
    // The stored word is set to match the output pin forced high, so both say that output 0 is on.
    m_outWord = 1;
}

void BcdToDec::voltChanged()
{
    updateOutEnabled();
    unsigned value = 0;
    for (unsigned k = 0; k < 4; ++k) {
        if (m_inPins[k]->getInpState())
            value |= 1u << k;
    }
    // Example: in0 and in2 high give value 5 and word 0x20. With 10 outputs, values 10 to 15 set a
    // bit that no output carries.
    m_nextOutWord = 1u << value;
    updateOutputs();
}

ITEM_CLASS(BcdToDec, "BcdToDec")
