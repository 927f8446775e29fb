/*
 * An OR gate on the Gate base: the base counts the high inputs and calcOutput turns any count
 * above zero into a high output, so only all-low inputs give low.
 */
#include "components/logic/OrGate.h"

#include "framework/ItemClasses.h"

OrGate::OrGate(std::string type, std::string id) : Gate(std::move(type), std::move(id), 2)
{
    addElectricAndTiming(joinProps({getInputProps(),
                                    {invertInputsProp(), numInputsProp("_Inputs")},
                                    IoComponent::getOutputProps(),
                                    getOutputTypeProps()}));
}

bool OrGate::calcOutput(int highCount)
{
    return highCount > 0;
}

ITEM_CLASS(OrGate, "Or Gate")
