#include "components/logic/OrGate.h"

#include "framework/ItemClasses.h"

OrGate::OrGate(std::string type, std::string id) : Gate(std::move(type), std::move(id), 2)
{
    addPropGroup({"Electric",
                  joinProps({getInputProps(),
                             {invertInputsProp(), numInputsProp("_Inputs")},
                             IoComponent::getOutputProps(),
                             getOutputTypeProps()}),
                  0},
                 true);
    addTimingGroup();
}

bool OrGate::calcOutput(int highCount)
{
    return highCount > 0;
}

ITEM_CLASS(OrGate, "Or Gate")
