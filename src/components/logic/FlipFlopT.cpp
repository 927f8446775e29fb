/*
 * A T flip-flop: on a clock event with T high the next word is the opposite of Q, read from !Q.
 */
#include "components/logic/FlipFlopT.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

FlipFlopT::FlipFlopT(std::string type, std::string id) : FlipFlopBase(std::move(type), std::move(id))
{
    m_dataInputs = 1;
    initPins({"IL01T", "IU01S", "ID02R", "IL02>", "OR01Q", "OR02!Q"}, 1, 2, 3);
    setTrigger("Clock");
}

void FlipFlopT::calcNextState()
{
    // With T low nothing is written, so m_nextOutWord keeps the value it had.
    if (m_inPins[0]->getInpState())
        m_nextOutWord = m_outPins[1]->getOutState() ? kQHigh : kQLow;
}

ITEM_CLASS(FlipFlopT, "FlipFlopT")
