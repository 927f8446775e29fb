/*
 * An RS flip-flop whose S and R inputs reach the outputs only on a rising clock, through the
 * base's set/reset rule.
 */
#include "components/logic/FlipFlopRS.h"

#include "framework/ItemClasses.h"

FlipFlopRS::FlipFlopRS(std::string type, std::string id) : FlipFlopBase(std::move(type), std::move(id))
{
    initPins({"IL01S", "IL03R", "IL02>", "OR01Q", "OR03!Q"}, 0, 1, 2);
    setTriggerMode(triggerClock);
    // Set and reset are the device's only inputs, so the switch that would turn them off is
    // removed.
    removeProperty("UseRS");
}

void FlipFlopRS::voltChanged()
{
    updateClock();
    // Changes other than a rising clock write nothing.
    if (m_clockState == clockRising)
        applySetReset();
}

ITEM_CLASS(FlipFlopRS, "FlipFlopRS")
