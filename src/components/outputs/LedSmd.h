#pragma once

#include <string>

#include "components/outputs/LedBase.h"

class ePin;

// The inner LED of LED bars, matrices and seven-segment displays: no item of
// its own and no component pins. Its owner passes the anode and cathode
// pins (typically its own pins) or none, in which case the LED makes plain
// element pins "<id>-ePin0" (anode) and "<id>-ePin1" (cathode), released
// with the element. The owner creates, configures and deletes it.
class LedSmd : public LedBase
{
public:
    // Owners pass the item type "LEDSMD".
    LedSmd(std::string type, std::string id, ePin* anode = nullptr, ePin* cathode = nullptr);
};
