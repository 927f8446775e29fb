#include "components/electromechanical/Switch.h"

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Switch::Switch(std::string type, std::string id) : SwitchBase(std::move(type), std::move(id))
{
    setupSwitches(1, 1);
    addPropGroup(
        {"Main",
         {new boolProp<Switch>("DT", "Double Throw", "", this, &MechContact::isDt, &MechContact::setDt, 2, "bool"),
          new boolProp<Switch>("Checked", "Checked", " ", this, &MechContact::isChecked, &MechContact::setChecked, 0,
                               "bool"),
          new intProp<Switch>("Poles", "Poles", "_Poles", this, &MechContact::getPoles, &MechContact::setPoles, 2,
                              "uint"),
          new stringProp<Switch>("Key", "Key", "", this, &SwitchBase::getKey, &SwitchBase::setKey, 0, "string")},
         0});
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
