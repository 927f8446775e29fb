#include "framework/ItemClasses.h"

#include <iostream>
#include <map>

namespace {

// Registrations run during static initialisation, in an order that differs
// between translation units: the table is built on first use so it exists
// before the first registration reaches it.
std::map<std::string, LibraryItemFn>& registered_classes()
{
    static std::map<std::string, LibraryItemFn> table;
    return table;
}

}  // namespace

ItemClassRegistration::ItemClassRegistration(const char* type, LibraryItemFn libraryItem)
{
    const bool added = registered_classes().emplace(type, libraryItem).second;
    if (!added) {
        // May run before any other static object, so the standard streams
        // are made ready first.
        std::ios_base::Init streamsReady;
        std::cerr << "ItemClassRegistration: item type \"" << type << "\" is registered twice; the first class is kept"
                  << std::endl;
    }
}

LibraryItemFn registered_library_item(const std::string& type)
{
    const auto& table = registered_classes();
    const auto found = table.find(type);
    return found == table.end() ? nullptr : found->second;
}
