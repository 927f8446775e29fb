/*
 * Sets up a channel with two empty pin slots. Stamping clears both counters and asks each present
 * pin to watch its node.
 */
#include "kernel/dataChannel.h"

#include <cstddef>

#include "kernel/ePin.h"

dataChannel::dataChannel(void* owner, const std::string& id) : eElement(id), m_owner(owner)
{
    m_pins.assign(2, nullptr);
}

void dataChannel::stamp()
{
    m_counter = 0;
    m_secondCounter = 0;
    for (std::size_t i = 0; i < 2 && i < m_pins.size(); ++i) {
        if (m_pins[i])
            m_pins[i]->watchNode(this, true);
    }
}

bool dataChannel::isBus() const
{
    return m_pin && m_pin->isBusPin();
}
