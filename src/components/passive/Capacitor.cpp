#include "components/passive/Capacitor.h"

#include "framework/ItemClasses.h"
#include "framework/ItemRegistry.h"

Capacitor::Capacitor(std::string type, std::string id) : CapacitorBase(std::move(type), std::move(id)) {}

Component* Capacitor::construct(std::string type, std::string id)
{
    return new Capacitor(std::move(type), std::move(id));
}

std::unique_ptr<ItemDescriptor> Capacitor::libraryItem()
{
    return ItemRegistry::describe("Capacitor", &Capacitor::construct);
}

static const ItemClassRegistration registration("Capacitor", &Capacitor::libraryItem);
