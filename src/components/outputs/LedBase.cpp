/*
 * Implements the single LED component. The constructor fills the option lists from the colour
 * table, selects the first colour, joins the update list and registers the Main and Electric
 * properties. A colour is stored as its index into kColors, and that index sets the forward
 * voltage. Grounding changes how the cathode pin is wired, and initialize ties a grounded cathode
 * to the shared groundNode before the element resets. Each step, updateStep turns the element's
 * average current over its maximum into the warning and crashed flags, and re-evaluates the diode
 * when a setter has raised `changed`.
 */
#include "components/outputs/LedBase.h"

#include "kernel/Simulator.h"
#include "kernel/ePin.h"
#include "properties/propertyAdapters.h"

eNode LedBase::groundNode("");

const LedBase::ColorInfo LedBase::kColors[kColorCount] = {
    {"Yellow", 2.4}, {"Red", 1.8}, {"Green", 3.5}, {"Blue", 3.6}, {"Orange", 2.0}, {"Purple", 3.5}, {"White", 4.0},
};

LedBase::LedBase(std::string type, std::string id) : Component(std::move(type), id), eLed(id)
{
    // Uids and names are pushed in table order, and setColor uses the returned enum index directly
    // as a kColors index, so this order must match the table.
    for (const ColorInfo& color : kColors) {
        m_enumUids.push_back(color.name);
        m_enumNames.push_back(color.name);
    }
    // Sets the Yellow threshold of 2.4 V before any property exists.
    setColor("Yellow");

    joinUpdateList();

    addPropGroup(
        {"Main",
         {new stringProp<LedBase>("Color", "Color", "", this, &LedBase::getColor, &LedBase::setColor, 0, "enum"),
          new boolProp<LedBase>("Grounded", "Grounded", "", this, &LedBase::isGrounded, &LedBase::setGrounded, 2,
                                "bool")},
         0},
        true);
    addPropGroup(
        {"Electric",
         {new doubleProp<LedBase>("Threshold", "Forward Voltage", "V", this, &eLed::getThreshold, &eLed::setThreshold,
                                  0, "double"),
          new doubleProp<LedBase>("MaxCurrent", "Max Current", "A", this, &eLed::getMaxCur, &eLed::setMaxCur, 0,
                                  "double"),
          new doubleProp<LedBase>("Resistance", "Resistance", "Ω", this, &eLed::getRes, &eLed::setRes, 0, "double")},
         0},
        true);
}

void LedBase::setColor(std::string color)
{
    const int index = getEnumIndex(color);
    m_color.store(index);
    // For example, "Red" gives index 1 and a threshold of 1.8 V. An index outside 0 to 6 gets
    // kDefaultThreshold, and getColor then reports "Invalid".
    setThreshold(index >= 0 && index < kColorCount ? kColors[index].threshold : kDefaultThreshold);
}

std::string LedBase::getColor()
{
    const int index = m_color.load();
    return index >= 0 && index < kColorCount ? kColors[index].name : "Invalid";
}

void LedBase::setGrounded(bool grounded)
{
    // Setting the same value again returns here, so it does not stop a running run.
    if (grounded == m_grounded.load())
        return;
    m_grounded.store(grounded);
    Simulator::stopCurrentRun();
    ePin* cathode = getEpin(1);
    if (!cathode)
        return;
    // Grounding only drops the cathode's connector, because groundNode is attached in initialize
    // at the next run. Ungrounding clears the node pointer, so the cathode no longer refers to
    // groundNode.
    if (grounded)
        cathode->removeConnector();
    else
        cathode->setNode(nullptr);
}

void LedBase::initialize()
{
    warning = false;
    crashed = false;
    if (m_grounded.load()) {
        // The shared ground node is in no Simulator's node list, so nothing
        // else clears what the previous run stamped into it. Every element
        // initialises before any stamps, so clearing it here loses nothing.
        groundNode.reset();
        if (ePin* cathode = getEpin(1))
            cathode->setNode(&groundNode);
    }
    eLed::initialize();
}

void LedBase::updateStep()
{
    updateBrightness();
    // For example, 0.035 A on a maximum of 0.02 A gives 1.75, which sets warning but not crashed.
    // Above 0.04 A, both flags are set.
    const double ratio = avgCurrent / maxCur.load();
    warning = ratio > 1.5;
    crashed = ratio > 2;
    // takeChanged consumes the flag, so voltChanged runs once for each setting change, even when
    // no node moves.
    if (eElement::takeChanged())
        voltChanged();
}
