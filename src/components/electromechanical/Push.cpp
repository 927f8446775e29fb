/*
 * A push button that starts with one pole and one throw. Its "Main" group offers only "Poles",
 * bound to the MechContact getter and setter.
 */
#include "components/electromechanical/Push.h"

#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

Push::Push(std::string type, std::string id) : PushBase(std::move(type), std::move(id))
{
    setupSwitches(1, 1);
    addPropGroup({"Main",
                  {new intProp<Push>("Poles", "Poles", "_Poles", this, &MechContact::getPoles, &MechContact::setPoles,
                                     2, "uint")},
                  0});
}

ITEM_CLASS(Push, "Push")
