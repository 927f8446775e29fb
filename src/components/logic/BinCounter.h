#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// A modulo counter of rising clock edges with one output: clock "<id>-in0",
// reset "-in1", set "-in2", Q "-out0". After a reset, edge "Max_Value"
// drives Q high and the next edge brings the count back to 0 and Q low, so Q
// is high one clock period in every "Max_Value" + 1 (the clock halved by
// default). A top value of 0 or below is kept as it is: Q then never goes
// high by counting.
//
// Reset wins over set; both act at any time. The reset pin, and the set pin
// while "Pin_SET" is on, are active low unless "Reset_Inverted" is false; an
// open reset pin thus holds the count at 0 by default. The set pin loads the
// top value (Q high). Every run starts with the count at 0 and Q low.
//
// Threads: "Max_Value" is an atomic read by the step; "Reset_Inverted" and
// "Pin_SET" re-stamp the pins and pause a running run around the change;
// "Clock_Inverted" pauses it too.
class BinCounter : public LogicComponent
{
public:
    BinCounter(std::string type, std::string id);

    void setResetInverted(bool inverted);
    bool getResetInverted() const { return m_resetInverted; }
    // False also takes the set pin off its wire and out of the polarity.
    void setUseSetPin(bool use);
    bool getUseSetPin() const { return m_useSetPin; }
    void setMaxValue(int value) { m_maxValue = value; }
    int getMaxValue() const { return m_maxValue; }
    int getCounter() const { return m_counter; }

    void stamp() override;
    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // The polarity of the reset pin, and of the set pin while it is in use.
    void applyPolarity();

    int m_counter = 0;  // step thread (or the host while no step runs)
    std::atomic<int> m_maxValue{1};
    bool m_resetInverted = true;
    bool m_useSetPin = false;
    IoPin* m_setPin;
    IoPin* m_resetPin;
};
