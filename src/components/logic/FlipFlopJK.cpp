/*
 * A JK flip-flop whose clock rule works out the next Q from J, K and the present Q, which it reads
 * back from output pin 0.
 */
#include "components/logic/FlipFlopJK.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

FlipFlopJK::FlipFlopJK(std::string type, std::string id) : FlipFlopBase(std::move(type), std::move(id))
{
    m_dataInputs = 2;
    initPins({"IL01J", "IL03K", "IU01S", "ID02R", "IL02>", "OR01Q", "OR03!Q"}, 2, 3, 4);
    setTrigger("Clock");
}

void FlipFlopJK::calcNextState()
{
    const bool j = m_inPins[0]->getInpState();
    const bool k = m_inPins[1]->getInpState();
    const bool q = m_outPins[0]->getOutState();
    // Example: J=1, K=1, Q=1 gives (1 && 0) || (0 && 1), which is false, so the word is kQLow and
    // the output toggles.
    m_nextOutWord = (j && !q) || (!k && q) ? kQHigh : kQLow;
}

ITEM_CLASS(FlipFlopJK, "FlipFlopJK")
