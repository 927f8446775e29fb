#pragma once

#include <string>

class Component;

// Builds one component of an item type: (item type, id) -> a new component
// that the caller owns, or null when none could be made.
using ConstructFn = Component* (*)(std::string type, std::string id);

// One creatable component type: the item type that circuit texts name it by
// and the function that builds it, with its palette texts (display name,
// category, icon), which the engine keeps but does not interpret.
//
// A null `construct` marks a type whose component class is not part of this
// build: creating it makes nothing, exactly as for an unknown type.
class ItemDescriptor
{
public:
    ItemDescriptor(std::string name, std::string category, std::string icon, std::string type, ConstructFn construct);

    ItemDescriptor(const ItemDescriptor&) = delete;
    ItemDescriptor& operator=(const ItemDescriptor&) = delete;

    const std::string name;      // display name, unique in a registry
    const std::string category;  // palette category
    const std::string icon;      // image file name; may be " " or empty
    const std::string type;      // item type, unique in a registry
    const ConstructFn construct;
};
