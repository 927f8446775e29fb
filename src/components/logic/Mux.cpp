/*
 * An eight-input multiplexer built on Selector: each voltage change copies the data input chosen
 * by the three selects to Y and its inverse to !Y, subject to the output enable.
 */
#include "components/logic/Mux.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

Mux::Mux(std::string type, std::string id) : Selector(std::move(type), id)
{
    setNumInputs(8, "D", 0, 0);
    init({"ID03S0", "ID02S1", "ID01S2", "OR02Y", "OR03!Y"});
    setOePin(createPin("IU03OE ", id + "-in11"));
    setAddrBits(3);

    addPropGroup({"Main", {addressBitsProp("int")}, 2}, true);
    addElectricAndTiming(joinProps({getInputProps(), {invertInputsProp()}, getOutputProps()}));
}

void Mux::voltChanged()
{
    updateOutEnabled();
    const bool data = linePin(static_cast<int>(selectValue()))->getInpState();
    // Bit 0 drives Y, bit 1 drives !Y.
    m_nextOutWord = data ? 1u : 2u;
    updateOutputs();
}

ITEM_CLASS(Mux, "Mux")
