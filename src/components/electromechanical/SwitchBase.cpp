/*
 * Keeps the host's button and contact state and lets the step window apply the contact state once
 * per raised changed flag.
 */
#include "components/electromechanical/SwitchBase.h"

SwitchBase::SwitchBase(std::string type, std::string id) : MechContact(std::move(type), std::move(id))
{
    // The first window applies the state.
    eElement::changed = true;
}

void SwitchBase::syncFromButton()
{
    m_state = m_button.load();
    eElement::changed = true;
}

void SwitchBase::updateStep()
{
    if (eElement::changed.exchange(false))
        applyContacts(m_state.load());
}

void SwitchBase::setKey(std::string key)
{
    if (key.empty()) {
        m_key.clear();
        return;
    }
    // Only the first byte is kept: "q1" gives "Q", "7" gives "7".
    char first = key[0];
    if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
    m_key = std::string(1, first);
}
