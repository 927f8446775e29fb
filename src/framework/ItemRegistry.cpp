/*
 * Builds the registry's descriptors from the row tables and the classes registered per item type.
 * fill walks the creatable rows in order. For each row it prefers the registered class's
 * libraryItem and otherwise makes a descriptor from the row's texts with no construct function.
 * describe gives the libraryItem functions their row's texts. The constructor makes the newest
 * registry current, and the destructor releases it only while it is still current.
 */
#include "framework/ItemRegistry.h"

#include <iostream>
#include <iterator>
#include <utility>

#include "framework/ItemClasses.h"
#include "framework/ItemRows.h"

ItemRegistry* current_item_registry = nullptr;

namespace {

const ItemRow* find_row(const std::string& type)
{
    // Creatable rows are searched first, so a type listed in both tables takes its creatable row's
    // texts.
    for (const auto& row : kCreatableRows) {
        if (type == row.type)
            return &row;
    }
    for (const auto& row : kUnlistedRows) {
        if (type == row.type)
            return &row;
    }
    return nullptr;
}

std::unique_ptr<ItemDescriptor> make_descriptor(const ItemRow& row, ConstructFn construct)
{
    return std::make_unique<ItemDescriptor>(row.name, row.category, row.icon, row.type, construct);
}

}  // namespace

ItemRegistry::ItemRegistry()
{
    fill();
    // This is set only after fill, so any libraryItem run during the fill still sees the previous
    // registry, or null.
    current_item_registry = this;
}

ItemRegistry::~ItemRegistry()
{
    if (current_item_registry == this)
        current_item_registry = nullptr;
}

void ItemRegistry::fill()
{
    m_items.clear();
    // Each row adds exactly one non-null descriptor, so this reserve is the final size.
    m_items.reserve(std::size(kCreatableRows));
    for (const auto& row : kCreatableRows) {
        std::unique_ptr<ItemDescriptor> item;
        if (const LibraryItemFn libraryItem = registered_library_item(row.type)) {
            item = libraryItem();
            if (!item || item->type != row.type) {
                // A class that describes another type than it registered
                // would break the one-descriptor-per-row order.
                std::cerr << "ItemRegistry: the class registered for item type \"" << row.type
                          << "\" does not describe it; it cannot be created" << std::endl;
                item.reset();
            }
        }
        // The fallback keeps every row present, so the list stays in kCreatableRows order even
        // when a class is missing or misdescribes itself.
        addItem(item ? std::move(item) : make_descriptor(row, nullptr));
    }
}

void ItemRegistry::addItem(std::unique_ptr<ItemDescriptor> item)
{
    if (item)
        m_items.push_back(std::move(item));
}

const ItemDescriptor* ItemRegistry::findByName(const std::string& name) const
{
    for (const auto& item : m_items) {
        if (item->name == name)
            return item.get();
    }
    return nullptr;
}

std::unique_ptr<ItemDescriptor> ItemRegistry::describe(const std::string& type, ConstructFn construct)
{
    const ItemRow* row = find_row(type);
    if (!row) {
        std::cerr << "ItemRegistry: no item type \"" << type << "\" to describe" << std::endl;
        return nullptr;
    }
    return make_descriptor(*row, construct);
}
