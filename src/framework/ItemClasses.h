#pragma once

#include <memory>
#include <string>

class ItemDescriptor;

// A component class's `libraryItem`: a new descriptor of its item type.
using LibraryItemFn = std::unique_ptr<ItemDescriptor> (*)();

// Self-registration of a component class. Each creatable class registers
// itself from its own source file with one line at namespace scope:
//
//     static const ItemClassRegistration registration("Resistor", &Resistor::libraryItem);
//
// so nothing else changes when a class is added. The item registry asks the
// registered classes for their descriptors when it fills itself.
//
// Component libraries must be linked whole (tarnek_link_components in CMake):
// nothing refers to a registration object, so a plain static link would
// drop it.
class ItemClassRegistration
{
public:
    // Registers `libraryItem` under the item type. A second registration of
    // the same type is refused with an error line: the first class stays.
    ItemClassRegistration(const char* type, LibraryItemFn libraryItem);

    ItemClassRegistration(const ItemClassRegistration&) = delete;
    ItemClassRegistration& operator=(const ItemClassRegistration&) = delete;
};

// The `libraryItem` registered for the item type; null when no class of
// this build registered it.
LibraryItemFn registered_library_item(const std::string& type);
