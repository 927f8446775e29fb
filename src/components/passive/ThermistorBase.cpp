#include "components/passive/ThermistorBase.h"

#include <algorithm>

ThermistorBase::ThermistorBase(std::string type, std::string id) : VarResBase(std::move(type), std::move(id))
{
    setRange(getMinVal(), std::max(getMinVal(), 200.0), maxId(), 200);
    setVal(25);
    addPropGroup(mainGroup({"Temp", "Min_Temp", "Minimum Value", "Max_Temp", "Maximum Value", "ºC", true}));
}

ThermistorBase::~ThermistorBase() = default;

// Each end is kept on its side of the other: with a minimum of 0, a maximum of -10 stores 0 at
// both ends.
bool ThermistorBase::setMaxVal(double celsius)
{
    return setRange(getMinVal(), std::max(getMinVal(), celsius), maxId(), celsius);
}

bool ThermistorBase::setMinVal(double celsius)
{
    // Likewise, a minimum above the maximum is lowered to the maximum.
    return setRange(std::min(getMaxVal(), celsius), getMaxVal(), minId(), celsius);
}
