/*
 * Turns the exact texts "Down" and "Up" into the button flag, then calls syncFromButton to set the
 * contact from it.
 */
#include "components/electromechanical/PushBase.h"

PushBase::PushBase(std::string type, std::string id) : SwitchBase(std::move(type), std::move(id)) {}

bool PushBase::setButtonState(const std::string& state)
{
    if (state != "Down" && state != "Up")
        return false;
    m_button = state == "Down";
    syncFromButton();
    return true;
}
