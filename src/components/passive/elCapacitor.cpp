#include "components/passive/elCapacitor.h"

#include "framework/ItemClasses.h"
#include "framework/ItemRegistry.h"
#include "kernel/ePin.h"

elCapacitor::elCapacitor(std::string type, std::string id) : CapacitorBase(std::move(type), std::move(id)) {}

void elCapacitor::updateStep()
{
    Reactive::updateStep();
    const double v = getEpin(0)->getVolt() - getEpin(1)->getVolt();
    crashed = v < -1e-6;
}

Component* elCapacitor::construct(std::string type, std::string id)
{
    return new elCapacitor(std::move(type), std::move(id));
}

std::unique_ptr<ItemDescriptor> elCapacitor::libraryItem()
{
    return ItemRegistry::describe("elCapacitor", &elCapacitor::construct);
}

static const ItemClassRegistration registration("elCapacitor", &elCapacitor::libraryItem);
