/*
 * A toggle switch whose button and contact state move together: toggle flips the button and copies
 * it into the contact state, setChecked sets the button before the contact's own setChecked.
 */
#include "components/electromechanical/Switch.h"

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Switch::Switch(std::string type, std::string id) : SwitchBase(std::move(type), std::move(id))
{
    setupSwitches(1, 1);
    std::vector<comProperty*> main = contactProperties();
    main.push_back(
        new stringProp<Switch>("Key", "Key", "", this, &SwitchBase::getKey, &SwitchBase::setKey, 0, "string"));
    addPropGroup({"Main", main, 0});
}

bool Switch::toggle()
{
    m_button = !m_button.load();
    syncFromButton();
    return true;
}

void Switch::setChecked(bool checked)
{
    m_button = checked;
    MechContact::setChecked(checked);
}

ITEM_CLASS(Switch, "Switch")
