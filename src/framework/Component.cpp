/*
 * Gives every component its identity properties, pin bookkeeping, driver link and by-name property
 * handlers on top of CompBase. Pins register themselves through registerPin when built and report
 * back through pinDestroyed when deleted, which keeps m_ownedPins and m_allPins current; the
 * destructor deletes whatever m_allPins still lists. setPropStr consults the class's own name
 * handlers before the property map, and setInvertPins reaches pins through the circuit by their
 * "<id>-<name>" names.
 */
#include "framework/Component.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "framework/Circuit.h"
#include "framework/Linkable.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/numberText.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace {

// Removes every copy of the pointer, not just the first.
void remove_every(std::vector<Pin*>& pins, Pin* pin)
{
    pins.erase(std::remove(pins.begin(), pins.end(), pin), pins.end());
}

}  // namespace

Component::Component(std::string type, std::string id) : CompBase(std::move(type), std::move(id))
{
    // The three properties call back into this object; keepItemType discards any written value, so
    // the item type stays as constructed.
    propGroup group{
        "CompBase",
        {new stringProp<Component>("itemtype", "", "", this, &CompBase::getItemType, &CompBase::keepItemType, 0,
                                   "string"),
         new stringProp<Component>("CircId", "", "", this, &CompBase::getId, &CompBase::setId, 0, "string"),
         new boolProp<Component>("mainComp", "", "", this, &Component::isMainComp, &Component::setMainComp, 0, "bool")},
        3};
    addPropGroup(group, true);
}

Component::~Component()
{
    // The driver must never reach a component that is gone.
    if (linkedTo)
        linkedTo->forgetLinked(this);

    // The list is moved out and the member emptied before deleting, because each pin's destruction
    // calls pinDestroyed, which edits m_allPins; iterating the member itself would be invalidated.
    const std::vector<Pin*> pins = std::move(m_allPins);
    m_allPins.clear();
    for (Pin* pin : pins)
        delete pin;
}

bool Component::setPropStr(const std::string& name, const std::string& value)
{
    // Handlers are scanned in registration order; a matching handler's answer is final and no
    // property of that name is set.
    for (const auto& entry : m_propNameHandlers) {
        if (entry.first == name)
            return entry.second(value);
    }
    return CompBase::setPropStr(name, value);
}

void Component::handlePropName(std::string name, PropNameHandler handler)
{
    for (auto& entry : m_propNameHandlers) {
        if (entry.first == name) {
            entry.second = std::move(handler);
            return;
        }
    }
    m_propNameHandlers.emplace_back(std::move(name), std::move(handler));
}

std::vector<Pin*> Component::getPins()
{
    return m_pin;
}

Pin* Component::getPinByName(const std::string&)
{
    return nullptr;
}

void Component::registerEnode(eNode*, int) {}

void Component::pinMessage(int) {}

void Component::remove()
{
    // The flag is raised only when the pin table is non-empty and a circuit exists.
    if (!m_pin.empty() && getCircuit())
        getCircuit()->setPinsChanged(true);
}

void Component::setLinkedValue(double, int) {}

bool Component::setLinkedTo(Linkable* linkable)
{
    if (!linkable) {
        linkNumber = -1;
        linkedTo = nullptr;
        return true;
    }
    // A second driver, even the same one again, is refused until a null call clears the first.
    if (linkedTo)
        return false;
    linkedTo = linkable;
    return true;
}

bool Component::toggle()
{
    return false;
}

bool Component::setButtonState(const std::string&)
{
    return false;
}

void Component::keyPressed(int) {}

void Component::joinUpdateList()
{
    if (Simulator* sim = Simulator::self())
        sim->addUpdatable(this);
}

void Component::addPinPair()
{
    // Entries beyond the second are kept; for id "R1" the pins are "R1-lPin" and "R1-rPin".
    if (m_pin.size() < 2)
        m_pin.resize(2);
    m_pin[0] = new Pin(getId() + "-lPin", 0, this);
    m_pin[1] = new Pin(getId() + "-rPin", 1, this);
}

const char* Component::leading_number(const std::string& text, double& number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared first so that an ERANGE left by an earlier call is not taken as this
    // read's.
    errno = 0;
    const double read = strtod_c(begin, &end);
    // No character was consumed: "k5" fails here, while "12k" reads 12 and returns null.
    if (end == begin)
        return "does not begin with a number";
    if (errno == ERANGE || !std::isfinite(read))
        return kNotFinite;
    number = read;
    return nullptr;
}

void Component::registerPin(Pin* pin)
{
    // Both lists stay free of duplicates, so registering a pin twice has no further effect.
    if (std::find(m_ownedPins.begin(), m_ownedPins.end(), pin) == m_ownedPins.end())
        m_ownedPins.push_back(pin);
    if (std::find(m_allPins.begin(), m_allPins.end(), pin) == m_allPins.end())
        m_allPins.push_back(pin);
}

void Component::unregisterPin(Pin* pin)
{
    // Only ownership is dropped; m_allPins still lists the pin, so the destructor still deletes
    // it.
    remove_every(m_ownedPins, pin);
}

void Component::deletePin(Pin* pin)
{
    if (!pin)
        return;
    pin->removeConnector();
    // The m_allPins entry goes when the pin's destruction calls pinDestroyed.
    remove_every(m_ownedPins, pin);
    delete pin;
}

void Component::pinDestroyed(Pin* pin)
{
    remove_every(m_ownedPins, pin);
    remove_every(m_allPins, pin);
}

void Component::setInvertPins(std::string pins)
{
    m_invertPins = pins;
    Circuit* circuit = getCircuit();
    if (!circuit)
        return;
    // A digital pin re-stamps its node when its inversion changes.
    SimPause pause;
    // Each listed name flips the pin's current flag, so naming a pin twice or applying the same
    // list twice restores it; names without a pin are skipped, as in "U1-A" for id "U1" and name
    // "A".
    for (const std::string& name : split_string(pins, ',')) {
        Pin* pin = circuit->getPin(getId() + "-" + name);
        if (pin)
            pin->setInverted(!pin->isInverted());
    }
}

Comp2Pin::Comp2Pin(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    addPinPair();
}
