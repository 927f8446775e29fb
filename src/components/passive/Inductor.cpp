#include "components/passive/Inductor.h"

#include "framework/ItemClasses.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "properties/propertyAdapters.h"

Inductor::Inductor(std::string type, std::string id) : Reactive(std::move(type), std::move(id))
{
    setValue(1.0);
    propGroup group{"Main",
                    {new doubleProp<Inductor>("Inductance", "Inductance", "H", this, &Reactive::getValue,
                                              &Reactive::setValue, 0, "double"),
                     new doubleProp<Inductor>("Resistance", "Resistance", "µΩ", this, &Reactive::getResistance,
                                              &Reactive::setResistance, 0, "double"),
                     new doubleProp<Inductor>("InitVolt", "Initial Current", "A", this, &eReactive::getInitCurrent,
                                              &eReactive::setInitCurrent, 0, "double")},
                    0};
    addPropGroup(group, true);
}

// An inductance of 0 (or below) ends at the resistance floor of setRes: a
// short.
double Inductor::getStepRes()
{
    return getAppliedValue() / stepSec;
}

double Inductor::getStepCurrent()
{
    return curSource - lastVolt * admit;
}

void Inductor::runEvent()
{
    ePin* pin0 = getEpin(0);
    ePin* pin1 = getEpin(1);
    eNode* node0 = pin0->getNode();
    eNode* node1 = pin1->getNode();
    if (!node0 || !node1)
        return;  // not stamped in this run (a pin is unconnected)
    lastVolt = pin0->getVolt() - pin1->getVolt();
    const double next = getStepCurrent();
    if (next != curSource)  // else no voltage across: the current holds, nothing to re-solve
        stampSource(next);
}

ITEM_CLASS(Inductor, "Inductor")
