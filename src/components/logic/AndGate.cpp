/*
 * Builds a two-input AND gate on the Gate base and gives it its input, output and timing
 * properties.
 */
#include "components/logic/AndGate.h"

#include "framework/ItemClasses.h"

AndGate::AndGate(std::string type, std::string id) : Gate(std::move(type), std::move(id), 2)
{
    addElectricAndTiming(joinProps(
        {getInputProps(), {numInputsProp(""), invertInputsProp()}, Gate::getOutputProps(), getOutputTypeProps()}));
}

ITEM_CLASS(AndGate, "And Gate")
