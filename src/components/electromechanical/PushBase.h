#pragma once

#include <string>

#include "components/electromechanical/SwitchBase.h"

// A contact held by the operator: "Down" closes it, "Up" releases it.
class PushBase : public SwitchBase
{
public:
    PushBase(std::string type, std::string id);

    // "Down" or "Up" (exactly) sets the button and contact states and
    // raises the changed flag; any other text changes nothing (false).
    bool setButtonState(const std::string& state) override;
    void press() { setButtonState("Down"); }
    void release() { setButtonState("Up"); }
};
