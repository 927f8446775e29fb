#include "components/logic/AndGate.h"

#include "framework/ItemClasses.h"

AndGate::AndGate(std::string type, std::string id) : Gate(std::move(type), std::move(id), 2)
{
    addPropGroup(
        {"Electric",
         joinProps(
             {getInputProps(), {numInputsProp(""), invertInputsProp()}, Gate::getOutputProps(), getOutputTypeProps()}),
         0},
        true);
    addTimingGroup();
}

ITEM_CLASS(AndGate, "And Gate")
