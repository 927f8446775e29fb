#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/ItemRegistry.h"
#include "framework/ItemRows.h"

// A component class's `libraryItem`: a new descriptor of its item type.
using LibraryItemFn = std::unique_ptr<ItemDescriptor> (*)();

// Self-registration of a component class. Each class registers itself from
// its own source file; the item registry asks the registered classes for
// their descriptors, row by row of ItemRows.h, when it fills itself. So a
// new component class is its header, its source ending in its closing block
// and its row in ItemRows.h (the README's checklist has the tests too).
//
// A component source ends with one closing block that names the class and
// its item type once (see ITEM_CLASS below). The stand-in classes of the
// tests register with the low-level form, one line at namespace scope:
//
//     static const ItemClassRegistration registration("Lamp", &FakeLamp::libraryItem);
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

// The closing block of a component's source file. The item type is written
// once; the compiler refuses a type that has no registry row. A class
// declares, as every component class does,
//
//     static Component* construct(std::string type, std::string id);
//     static std::unique_ptr<ItemDescriptor> libraryItem();
//
// and its source ends with one of:
//
//     ITEM_CLASS(Resistor, "Resistor")
//         construct (a new Resistor (type, id)), libraryItem and the
//         registration, for a type with a registry row;
//     ITEM_CLASS_OWN_CONSTRUCT(SubCircuit, "Subcircuit")
//         the same for a class that writes its own construct;
//     UNLISTED_ITEM_CLASS(KeyPad, "KeyPad")
//         for the classes the registry describes without a row: registered
//         and described, never created from a circuit text.
#define ITEM_CLASS_DESCRIBED_(Class, typeText)                      \
    std::unique_ptr<ItemDescriptor> Class::libraryItem()            \
    {                                                               \
        return ItemRegistry::describe(typeText, &Class::construct); \
    }                                                               \
    static const ItemClassRegistration Class##_item_class_registration(typeText, &Class::libraryItem);

#define ITEM_CLASS_CONSTRUCT_(Class)                              \
    Component* Class::construct(std::string type, std::string id) \
    {                                                             \
        return new Class(std::move(type), std::move(id));         \
    }

#define ITEM_CLASS_OWN_CONSTRUCT(Class, typeText)                                               \
    static_assert(is_listed_item_type(typeText), "item type " typeText " has no registry row"); \
    ITEM_CLASS_DESCRIBED_(Class, typeText)

#define ITEM_CLASS(Class, typeText) \
    ITEM_CLASS_CONSTRUCT_(Class)    \
    ITEM_CLASS_OWN_CONSTRUCT(Class, typeText)

#define UNLISTED_ITEM_CLASS(Class, typeText)                                                          \
    static_assert(is_unlisted_item_type(typeText), "item type " typeText " is not an unlisted type"); \
    ITEM_CLASS_CONSTRUCT_(Class)                                                                      \
    ITEM_CLASS_DESCRIBED_(Class, typeText)
