/*
 * Gives a Module subcircuit a "Z_Value" property in the "Main" group and makes it rename its pin
 * tunnels as well when it leaves a board.
 */
#include "components/subcircuits/ModuleSubc.h"

#include "components/electromechanical/Tunnel.h"
#include "properties/propertyAdapters.h"

ModuleSubc::ModuleSubc(std::string type, std::string id) : ShieldSubc(std::move(type), std::move(id))
{
    m_subcType = SubcircuitItem::kModule;
    addPropGroup({"Main",
                  {new doubleProp<ModuleSubc>("Z_Value", "Z Value", "", this, &ModuleSubc::getZValue,
                                              &ModuleSubc::setZValue, 0, "double")},
                  0},
                 true);
}

ModuleSubc::~ModuleSubc() = default;

void ModuleSubc::detachFromBoard()
{
    // The pin tunnels go back to "<own id>-<uid>" first; the base call then renames the file
    // tunnels the same way.
    for (Tunnel* tunnel : getPinTunnels())
        tunnel->setName(Component::getId() + "-" + tunnel->getUid());
    ShieldSubc::detachFromBoard();
}
