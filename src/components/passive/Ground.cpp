#include "components/passive/Ground.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "framework/ItemRegistry.h"

static const ItemClassRegistration registration("Ground", &Ground::libraryItem);

Component* Ground::construct(std::string type, std::string id)
{
    return new Ground(std::move(type), std::move(id));
}

std::unique_ptr<ItemDescriptor> Ground::libraryItem()
{
    return ItemRegistry::describe("Ground", &Ground::construct);
}

Ground::Ground(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    m_pin.resize(1);
    IoPin* pin = new IoPin(getId() + "-Gnd", 0, this, IoPin::source);
    pin->setOutState(false);
    m_pin[0] = pin;
}

Ground::~Ground() = default;
