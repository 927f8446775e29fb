/*
 * Creates one source pin set low at construction and nothing else; there is no stamp or step of
 * its own.
 */
#include "components/passive/Ground.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

Ground::Ground(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    m_pin.resize(1);
    IoPin* pin = new IoPin(getId() + "-Gnd", 0, this, IoPin::source);
    pin->setOutState(false);
    m_pin[0] = pin;
}

Ground::~Ground() = default;

ITEM_CLASS(Ground, "Ground")
