#include "components/passive/CapacitorBase.h"

#include "properties/propertyAdapters.h"

CapacitorBase::CapacitorBase(std::string type, std::string id) : Reactive(std::move(type), std::move(id))
{
    setValue(1e-5);
    propGroup group{"Main",
                    {new doubleProp<CapacitorBase>("Capacitance", "Capacitance", "µF", this, &Reactive::getValue,
                                                   &Reactive::setValue, 0, "double"),
                     new doubleProp<CapacitorBase>("Resistance", "Resistance", "µΩ", this, &Reactive::getResistance,
                                                   &Reactive::setResistance, 0, "double"),
                     new doubleProp<CapacitorBase>("InitVolt", "Initial Voltage", "V", this, &eReactive::getInitVolt,
                                                   &eReactive::setInitVolt, 0, "double")},
                    0};
    addPropGroup(group, true);
}

// A capacitance of 0 gives an infinite resistance (an open companion); a
// negative one ends at the resistance floor of setRes.
double CapacitorBase::getStepRes()
{
    return stepSec / getAppliedValue();
}

double CapacitorBase::getStepCurrent()
{
    return lastVolt * admit;
}

// The source is the voltage reached at the step's admittance: for a new step,
// the same voltage at the new admittance.
double CapacitorBase::getNewStepCurrent()
{
    return getStepCurrent();
}
