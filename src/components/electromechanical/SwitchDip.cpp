/*
 * Builds and drives a bank of on/off switches, each a pin pair with its own key code and on flag.
 * setSize grows or shrinks the bank through addSwitches and removeSwitches with the run stopped;
 * setState, keyPressed and updateMask change the flags or mask and raise the changed flag, and
 * updateStep or stamp then stamps the admittances through applyStates.
 */
#include "components/electromechanical/SwitchDip.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

SwitchDip::SwitchDip(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    eElement::changed = true;
    // Builds eight switches, each starting on, so the mask reads 255 before any State is loaded.
    setSize(8);
    joinUpdateList();

    addPropGroup(
        {"Main",
         {new intProp<SwitchDip>("Size", "Size", "_Lines", this, &SwitchDip::getSize, &SwitchDip::setSize, 2, "uint")},
         2});
    addPropGroup(
        {"Hidden",
         {new intProp<SwitchDip>("State", "", "", this, &SwitchDip::getState, &SwitchDip::setState, 0, "uint")},
         1});
}

SwitchDip::~SwitchDip() = default;

bool SwitchDip::setSize(int size)
{
    if (!accept_at_most(Component::getId(), "Size", size, kMaxSize))
        return false;
    Simulator::stopCurrentRun();
    // A negative size asks removeSwitches for more than there are, which it clamps: -3 on a bank
    // of 8 removes all 8.
    if (size == 0)
        size = 8;
    if (size < getSize())
        removeSwitches(getSize() - size);
    else if (size > getSize())
        addSwitches(size - getSize());
    return true;
}

void SwitchDip::addSwitches(int count)
{
    const int first = getSize();
    const int size = first + count;
    m_pin.resize(2 * static_cast<std::size_t>(size), nullptr);
    const std::string id = Component::getId();
    for (int i = first; i < size; ++i) {
        auto record = std::make_unique<Switch>();
        // The key code is the switch's index, so keyPressed(i) toggles switch i.
        record->key = i;
        m_switches.push_back(std::move(record));
        const std::string name = id + "-switch" + std::to_string(i);
        m_pin[2 * static_cast<std::size_t>(i)] = new Pin(name + "-pinP", 0, this);
        m_pin[2 * static_cast<std::size_t>(i) + 1] = new Pin(name + "-pinN", 0, this);
        // Mask bits are only ever set here, so a new switch starts on in the mask as in its flag.
        if (i < kMaxSize)
            m_mask |= std::uint32_t{1} << i;
    }
}

void SwitchDip::removeSwitches(int count)
{
    count = std::min(count, getSize());
    const int size = getSize() - count;
    // Pins from 2 x size on belong to the removed switches; they are deleted before the vectors
    // shrink.
    for (std::size_t k = 2 * static_cast<std::size_t>(size); k < m_pin.size(); ++k)
        deletePin(m_pin[k]);
    m_switches.resize(static_cast<std::size_t>(size));
    m_pin.resize(2 * static_cast<std::size_t>(size));
}

void SwitchDip::setState(int mask)
{
    const auto bits = static_cast<std::uint32_t>(mask);
    // Bits above the bank's size are kept in the mask but reach no switch.
    if (bits == m_mask.load())
        return;
    m_mask = bits;
    for (std::size_t i = 0; i < m_switches.size() && i < kMaxSize; ++i)
        m_switches[i]->on = (bits >> i) & 1u;
    eElement::changed = true;
}

void SwitchDip::keyPressed(int key)
{
    bool matched = false;
    for (const auto& record : m_switches) {
        if (record->key == key) {
            record->on = !record->on.load();
            matched = true;
        }
    }
    // An unknown key leaves the mask and the changed flag untouched.
    if (matched)
        updateMask();
}

void SwitchDip::updateMask()
{
    m_mask = maskOfSwitches();
    eElement::changed = true;
}

std::uint32_t SwitchDip::maskOfSwitches() const
{
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < m_switches.size() && i < kMaxSize; ++i) {
        if (m_switches[i]->on)
            mask |= std::uint32_t{1} << i;
    }
    return mask;
}

bool SwitchDip::isOn(int i) const
{
    return i >= 0 && i < getSize() && m_switches[static_cast<std::size_t>(i)]->on;
}

void SwitchDip::stamp()
{
    for (std::size_t i = 0; i < m_switches.size(); ++i) {
        Pin* p = m_pin[2 * i];
        Pin* n = m_pin[2 * i + 1];
        // Pair i uses pins 2i and 2i + 1; each is given the other's node before the admittance is
        // stamped.
        p->setOtherNode(n->getNode());
        n->setOtherNode(p->getNode());
    }
    eElement::changed = true;
    // Applies the states at once instead of waiting for the next window.
    updateStep();
}

void SwitchDip::updateStep()
{
    if (eElement::changed.exchange(false))
        applyStates();
}

void SwitchDip::applyStates()
{
    for (std::size_t i = 0; i < m_switches.size(); ++i) {
        const double admit = m_switches[i]->on ? kOnAdmit : kOffAdmit;
        for (Pin* pin : {m_pin[2 * i], m_pin[2 * i + 1]}) {
            if (eNode* node = pin->getNode())
                node->stampAdmit(pin, admit);
        }
    }
}

void SwitchDip::remove()
{
    removeSwitches(getSize());
    Component::remove();
}

UNLISTED_ITEM_CLASS(SwitchDip, "SwitchDip")
