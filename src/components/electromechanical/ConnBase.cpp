/*
 * Keeps a two-sided connector. m_pin holds the plug pins in its lower half and the socket pins in
 * its upper half, and m_sockPins lists the socket side alone. setSize grows or shrinks both sides
 * and then re-seats the sockets in the upper half. registerEnode hands a node reaching a pin on
 * one side to its partner pin on the other side.
 */
#include "components/electromechanical/ConnBase.h"

#include <algorithm>

#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

ConnBase::ConnBase(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    setSize(8);
    addPropGroup(
        {"Main",
         {new intProp<ConnBase>("Size", "Size", "_Pin", this, &ConnBase::getSize, &ConnBase::setSize, 2, "uint")},
         2},
        true);
}

bool ConnBase::setSize(int size)
{
    if (!accept_within(Component::getId(), "Size", size, 0, kMaxSize))
        return false;
    // A size of 0 means the default of 8.
    if (size == 0)
        size = 8;
    // Any real change of size stops the running simulation before pins are created or deleted.
    if (size != m_size)
        Simulator::stopCurrentRun();
    if (size < m_size)
        deletePins(m_size - size);
    else if (size > m_size)
        createPins(size - m_size);

    // The socket pins take the upper half of the pin table.
    for (int k = 0; k < m_size; ++k) {
        // Example: growing from 8 to 10 puts socket k at m_pin[10 + k] with index 10 + k.
        Pin* socket = m_sockPins[static_cast<std::size_t>(k)];
        m_pin[static_cast<std::size_t>(m_size + k)] = socket;
        socket->setIndex(m_size + k);
    }
    m_plugged.resize(static_cast<std::size_t>(m_size), nullptr);
    return true;
}

void ConnBase::createPins(int count)
{
    const int old = m_size;
    m_size += count;
    const std::string id = Component::getId();
    // The socket pins kept take the ids of a new connector of this size
    // first, from the last one down, so no id is held twice on the way.
    for (int k = old - 1; k >= 0; --k)
        m_sockPins[static_cast<std::size_t>(k)]->setId(id + "-pin" + std::to_string(k + m_size));

    // The new upper half is refilled by setSize from m_sockPins after this returns.
    m_pin.resize(2 * static_cast<std::size_t>(m_size), nullptr);
    m_sockPins.resize(static_cast<std::size_t>(m_size), nullptr);
    for (int k = old; k < m_size; ++k) {
        m_pin[static_cast<std::size_t>(k)] = new Pin(id + "-pin" + std::to_string(k), k, this);
        m_sockPins[static_cast<std::size_t>(k)] = new Pin(id + "-pin" + std::to_string(k + m_size), k + m_size, this);
    }
}

void ConnBase::deletePins(int count)
{
    // The count is clamped to the present size, so the size never drops below 0.
    count = std::clamp(count, 0, m_size);
    const int size = m_size - count;
    for (int k = size; k < m_size; ++k) {
        deletePin(m_pin[static_cast<std::size_t>(k)]);
        deletePin(m_sockPins[static_cast<std::size_t>(k)]);
    }
    m_size = size;
    // Until setSize rewrites it, the upper half still holds entries from before the shrink.
    m_pin.resize(2 * static_cast<std::size_t>(size));
    m_sockPins.resize(static_cast<std::size_t>(size));
}

Pin* ConnBase::getSocketPin(int k) const
{
    // An index outside 0 to size - 1 gives nullptr.
    return k >= 0 && k < m_size ? m_sockPins[static_cast<std::size_t>(k)] : nullptr;
}

void ConnBase::registerEnode(eNode* node, int n)
{
    if (n < 0 || n >= 2 * m_size)
        return;
    // Below m_size, n names plug n, whose partner is socket n; otherwise it names socket n -
    // m_size, whose partner is plug n - m_size.
    Pin* other = n < m_size ? m_sockPins[static_cast<std::size_t>(n)] : m_pin[static_cast<std::size_t>(n - m_size)];
    // An unwired pin on the other side stays without a node.
    if (other && other->getPinFar())
        other->registerEnode(node, other->getIndex());
}
