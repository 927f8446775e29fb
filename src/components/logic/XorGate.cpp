/*
 * An XOR gate on the Gate base: calcOutput gets the count of high inputs and gives high only for a
 * count of exactly one.
 */
#include "components/logic/XorGate.h"

#include "framework/ItemClasses.h"

XorGate::XorGate(std::string type, std::string id) : Gate(std::move(type), std::move(id), 2)
{
    addElectricAndTiming(
        joinProps({getInputProps(), {invertInputsProp()}, IoComponent::getOutputProps(), getOutputTypeProps()}));
}

bool XorGate::calcOutput(int highCount)
{
    return highCount == 1;
}

ITEM_CLASS(XorGate, "Xor Gate")
