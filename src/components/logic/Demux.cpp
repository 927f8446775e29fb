/*
 * Routes the data input to one of eight outputs. The Selector base turns the three select inputs
 * into the output address.
 */
#include "components/logic/Demux.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

Demux::Demux(std::string type, std::string id) : Selector(std::move(type), id)
{
    init({"ID03S0", "ID02S1", "ID01S2", "IL05DI"});
    setNumOutputs(8, "O", 0, 0);
    setOePin(createPin("IU01OE ", id + "-in4"));
    setAddrBits(3);

    addPropGroup({"Main", {addressBitsProp("uint")}, 2}, true);
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps(), getOutputTypeProps()}));
}

void Demux::voltChanged()
{
    updateOutEnabled();
    // Example: select value 5 with DI high gives word 0x20; with DI low every output is cleared.
    m_nextOutWord = m_inPins[3]->getInpState() ? 1u << selectValue() : 0u;
    updateOutputs();
}

ITEM_CLASS(Demux, "Demux")
