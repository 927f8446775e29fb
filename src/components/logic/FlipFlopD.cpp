/*
 * A D flip-flop with its data input at position 0 and set, reset and clock at 1 to 3; each clock
 * event latches D into Q.
 */
#include "components/logic/FlipFlopD.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

FlipFlopD::FlipFlopD(std::string type, std::string id) : FlipFlopBase(std::move(type), std::move(id))
{
    m_dataInputs = 1;
    initPins({"IL01D", "IU01S", "ID02R", "IL02>", "OR01Q", "OR02!Q"}, 1, 2, 3);
    setTriggerMode(triggerClock);
}

void FlipFlopD::calcNextState()
{
    // D high writes kQHigh (1) and D low writes kQLow (2).
    m_nextOutWord = m_inPins[0]->getInpState() ? kQHigh : kQLow;
}

ITEM_CLASS(FlipFlopD, "FlipFlopD")
