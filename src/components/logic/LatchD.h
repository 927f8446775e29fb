#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// A D latch of "Channels" channels (1 to 32): data inputs "<id>-in<i>",
// outputs "<id>-out<i>", one clock (or enable) pin "<id>-Pin_clock", a reset
// pin "<id>-Pin_reset" (active high, read while "UseRS" is on) and an
// output-enable pin "<id>-Pin_outEnable" (low enables, with "Tristate").
//
// The trigger decides when the inputs are loaded: "Enable" (the default)
// while the clock pin reads high, a transparent latch; "Clock" on its rising
// edges; "None" at every change, so the outputs follow the inputs. A load
// wins over an active reset; outside a load and a reset the outputs hold.
//
// Threads: "UseRS" is an atomic read by the step; "Channels" and "Trigger"
// stop a running run; "Tristate" and "Invert_Inputs" pause it.
class LatchD : public LogicComponent
{
public:
    LatchD(std::string type, std::string id);

    // Rebuilds the data inputs and the outputs; refuses 0 and below, and
    // more than 32 (the output word holds 32 bits). The present count
    // changes nothing.
    bool setChannels(int channels);
    int getChannels() const { return m_channels; }
    // False takes the reset pin off its wire; its level is then ignored.
    void setUseRS(bool use);
    bool getUseRS() const { return m_useRS; }
    IoPin* getResetPin() const { return m_resetPin; }

    void stamp() override;
    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    int m_channels = 0;
    std::atomic<bool> m_useRS{false};
    IoPin* m_resetPin;
};
