#pragma once

#include <string>
#include <vector>

class comProperty;

// A named group of an item's properties, in declaration order. The group
// does not own its properties: the item that registers the group does
// (CompBase::addPropGroup).
struct propGroup
{
    std::string name;
    std::vector<comProperty*> properties;
    // Bit 2: a group a subcircuit leaves out when it writes its main
    // component's properties. Nothing else reads the flags.
    int flags = 0;
};
