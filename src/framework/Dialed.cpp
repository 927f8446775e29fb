/*
 * Base for dial-set components: it joins the update list when built. A dial move sets the change
 * flag, and when no run is going on the update step runs at once. Scale takes only positive
 * values.
 */
#include "framework/Dialed.h"

#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Dialed::Dialed(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    joinUpdateList();
}

void Dialed::setLinkedValue(double, int) {}

void Dialed::dialChanged()
{
    valueChanged = true;
    // During a run the flag waits for the step thread.
    if (!Simulator::runGoingOn())
        updateStep();
}

std::vector<comProperty*> Dialed::dialProps()
{
    return {new boolProp<Dialed>("Slider", "Slider", "", this, &Dialed::isSlider, &Dialed::setSlider, 0, "bool"),
            new doubleProp<Dialed>("Scale", "Scale", "", this, &Dialed::getScale, &Dialed::setScale, 0, "double")};
}

void Dialed::setScale(double scale)
{
    if (scale > 0)
        m_scale = scale;
}
