#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/BcdBase.h"

class ItemDescriptor;

// BCD to seven-segment decoder: inputs "<id>-in0" to "-in3" (value bits),
// outputs "<id>-out0" to "-out6" (segments "a" to "g"), an output-enable pin
// "<id>-in4" (low enables) and a reset pin "<id>-Pin_reset" that takes part
// with "UseRS" (active low unless "Reset_Inverted" is false). The reset
// clears the outputs, not the decoded pattern. Its id is no output element,
// so it reports nothing to the host.
//
// It re-evaluates at the start of every step window of a run, besides every
// change of a watched node.
class BcdTo7S : public BcdBase
{
public:
    BcdTo7S(std::string type, std::string id);

    void updateStep() override;
    void stamp() override;
    void voltChanged() override;

    // False also takes the reset pin off its wire.
    void setUseReset(bool use);
    bool getUseReset() const { return m_useReset; }
    // Re-stamps the reset pin: a running run is paused around it.
    void setResetInverted(bool inverted);
    bool getResetInverted() const { return m_resetInverted; }
    IoPin* getResetPin() const { return m_resetPin; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<bool> m_useReset{false};
    bool m_resetInverted = true;
    IoPin* m_resetPin;
};
