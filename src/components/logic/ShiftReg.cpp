/*
 * An eight-bit serial-in shift register. The constructor lays out the data, clock, reset and
 * output-enable pins, and stamp watches only the clock and reset nodes. Each voltage change first
 * handles the enable and the clock edge, then clears on reset or shifts on a rising edge.
 */
#include "components/logic/ShiftReg.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

ShiftReg::ShiftReg(std::string type, std::string id) : LogicComponent(std::move(type), id)
{
    init({"IL03DI", "IL05>", "IL07Rst"});
    setNumOutputs(8, "Q", 0, 0);
    setOePin(createPin("IU01OE ", id + "-in3"));
    setClockPin(m_inPins[1]);
    // Matches the default m_resetInverted of true.
    m_inPins[2]->setInverted(true);

    using T = ShiftReg;
    addPropGroup({"Main",
                  {clockInvertedProp(0), new boolProp<T>("Reset_Inverted", "Reset Inverted", "", this,
                                                         &T::getResetInverted, &T::setResetInverted, 0, "bool")},
                  2},
                 true);
    addElectricAndTiming(joinProps({getInputProps(), getOutputProps(), getOutputTypeProps()}));
}

void ShiftReg::setResetInverted(bool inverted)
{
    m_resetInverted = inverted;
    // Inversion re-stamps an input pin.
    SimPause pause;
    m_inPins[2]->setInverted(inverted);
}

void ShiftReg::stamp()
{
    // The data node is not watched: its level is only read when the clock or reset changes.
    m_clockPin->watchNode(element(), true);
    m_inPins[2]->watchNode(element(), true);
    LogicComponent::stamp();
}

void ShiftReg::voltChanged()
{
    updateOutEnabled();
    updateClock();
    // Tested before the clock edge, so a reset during an edge still clears.
    if (m_inPins[2]->getInpState())
        m_nextOutWord = 0;
    else if (m_clockState == clockRising)
        m_nextOutWord = (m_nextOutWord << 1) | (m_inPins[0]->getInpState() ? 1u : 0u);
    updateOutputs();
}

ITEM_CLASS(ShiftReg, "ShiftReg")
