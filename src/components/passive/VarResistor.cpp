/*
 * Variable resistor whose dialed value is the resistance itself; construction starts the value at
 * 0 and builds the "Main" and "Dial" property groups.
 */
#include "components/passive/VarResistor.h"

#include "framework/ItemClasses.h"

VarResistor::VarResistor(std::string type, std::string id) : VarResBase(std::move(type), std::move(id))
{
    setVal(0);
    addPropGroup(mainGroup(
        {"Value_Ohm", "Min_Resistance", "Minimum Resistance", "Max_Resistance", "Maximum Resistance", "Ω", false}));
    addPropGroup({"Dial", dialProps(), 2});
}

VarResistor::~VarResistor() = default;

void VarResistor::updateStep()
{
    // Only a pending change resets the resistance; otherwise the step leaves it as it is.
    if (takeValueChanged())
        setRes(getVal());
}

ITEM_CLASS(VarResistor, "VarResistor")
