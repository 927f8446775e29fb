#pragma once

#include <atomic>
#include <string>

#include "components/electromechanical/MechContact.h"

// Base of the contacts the host operates while a run goes on (toggle
// switches and push buttons): an operator-side button state and a key text.
// A host request only changes the states and raises the element's changed
// flag; the next step window applies the contact state on the step thread.
//
// Threads: requests arrive on the host thread under the circuit's lock;
// updateStep runs on the step thread without it. They share the contact
// state, the button state and the changed flag, all atomic. The flag is
// taken with an exchange before the state is read, so a request that lands
// while a window applies the previous one raises it again and is applied by
// the next window.
class SwitchBase : public MechContact
{
public:
    SwitchBase(std::string type, std::string id);

    // Contact state = button state; raises the changed flag.
    virtual void syncFromButton();
    // A spare hook: empty, overridden by no class, called by nothing.
    virtual void spareHook() {}
    // Applies a pending request.
    void updateStep() override;

    // The first byte of the text, a-z upper-cased; stored only.
    void setKey(std::string key);
    std::string getKey() const { return m_key; }

protected:
    std::atomic<bool> m_button{false};

private:
    std::string m_key;
};
