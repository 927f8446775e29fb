#pragma once

#include <atomic>
#include <string>

#include "components/logic/LogicComponent.h"

// Base of the one-bit memories: outputs Q ("<id>-out0") and !Q ("-out1"),
// asynchronous set and reset inputs with one polarity (active low unless
// "Reset_Inverted" is false), and a clock pin with a trigger mode. The state
// is the output word: 1 Q high, 2 Q low, 3 both high (set and reset active
// together).
//
// Every change of a watched node (set, reset and clock nodes; the data
// inputs too unless the trigger is the clock edge) is evaluated at once:
// active set or reset win at any time; otherwise a clock event applies the
// kind's rule (calcNextState). Every run starts in a random state, Q and !Q
// complementary, drawn from the process-wide generator: that state stands
// until the first change of a watched node, even with set or reset held
// active.
//
// Threads: "UseRS" and "Reset_Inverted" are atomics read by the step. A new
// "Reset_Inverted" re-stamps the set and reset pins: during a run it is
// handed to the step and applied at the start of its next window; without
// a run it is applied at once. "Trigger" stops a running run; "Clock_Inverted"
// pauses it around the change.
class FlipFlopBase : public LogicComponent
{
public:
    FlipFlopBase(std::string type, std::string id);

    // "UseRS": false takes the set and reset pins off their wires; their
    // levels are no longer read.
    void setUseSetReset(bool use);
    bool isUseSetReset() const { return m_useSetReset; }
    // "Reset_Inverted": true makes the set and reset pins active low.
    void setSetResetInverted(bool inverted);
    bool isSetResetInverted() const { return m_setResetInverted; }

    // Applies a pending "Reset_Inverted" to the pins and re-evaluates.
    void updateStep() override;
    void stamp() override;
    void voltChanged() override;
    // The kind's rule on a clock event: writes the next output word.
    virtual void calcNextState() {}

    bool isSetPinActive();
    bool isResetPinActive();
    IoPin* getSetPin() const { return m_setPin; }
    IoPin* getResetPin() const { return m_resetPin; }

    // Output words of the two states.
    static constexpr unsigned kQHigh = 1;
    static constexpr unsigned kQLow = 2;

protected:
    // Active set or reset (while in use) give the output word at once: Q
    // high, Q low, or both high. False when neither is active.
    bool applySetReset();
    // Builds the pins from the descriptors and takes the set, reset and
    // clock pins at those input positions; set and reset active low, clock
    // not inverted.
    void initPins(const std::vector<std::string>& descriptors, int setInput, int resetInput, int clockInput);

    std::atomic<bool> m_useSetReset{true};
    std::atomic<bool> m_setResetInverted{false};
    int m_dataInputs = 0;
    IoPin* m_setPin = nullptr;
    IoPin* m_resetPin = nullptr;
    std::atomic<bool> m_pendingUpdate{false};
};
