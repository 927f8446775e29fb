#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ItemDescriptor.h"

// The catalogue of component types that a circuit text may create, one
// descriptor per item type, in a fixed order.
//
// The rows (order and texts) are listed once, in ItemRows.h. A component
// class takes its row through the ITEM_CLASS block that closes its source
// file (ItemClasses.h): the block writes the class's `libraryItem` (describe
// with the class's `construct`) and registers it under the item type, and
// the fill asks the class registered for each row. A row whose class is not
// in the build (a test program links only some families) gets a descriptor
// without construct function.
//
// Built on the host thread; it does not change after construction.
class ItemRegistry
{
public:
    // Fills itself, then becomes current_item_registry.
    ItemRegistry();
    // Clears current_item_registry when it names this registry.
    ~ItemRegistry();

    ItemRegistry(const ItemRegistry&) = delete;
    ItemRegistry& operator=(const ItemRegistry&) = delete;

    // Replaces the contents by one descriptor per row, in row order: the
    // registered class's `libraryItem`, or the row's texts without construct
    // function when no class registered the row's item type.
    void fill();
    // Appends; a null descriptor is ignored.
    void addItem(std::unique_ptr<ItemDescriptor> item);

    // The first descriptor whose display name equals `name` exactly.
    const ItemDescriptor* findByName(const std::string& name) const;

    const std::vector<std::unique_ptr<ItemDescriptor>>& getItems() const { return m_items; }

    // A new descriptor with the texts of the row of `type` (the creatable
    // rows, and the few classes that have a descriptor but are not listed
    // for creation) and the given construct function. Null, with an error
    // line, for a type that has no row.
    static std::unique_ptr<ItemDescriptor> describe(const std::string& type, ConstructFn construct);

private:
    std::vector<std::unique_ptr<ItemDescriptor>> m_items;
};

// The registry built last, through which item creation finds the item types;
// null when none is built or the last one built is destroyed.
extern ItemRegistry* current_item_registry;
