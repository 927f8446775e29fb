#pragma once

#include <string>

#include "kernel/eElement.h"

class IoPin;

// The element part of a logic device with a clock or enable input: turns
// the clock pin's level into a clock state according to the trigger mode.
class eClockedDevice : public eElement
{
public:
    // Clock states left by updateClock().
    enum ClockState : int { clockLow = 0, clockRising = 1, clockHigh = 2, clockFalling = 3 };
    // Trigger modes.
    enum Trigger : int { triggerNone = 0, triggerClock = 1, triggerEnable = 2 };

    explicit eClockedDevice(const std::string& id);

    // Starts from the clock pin's logical low and watches its node.
    void stamp() override;
    // Changes the structure of the device: a running run is stopped first
    // (the host restarts the circuit after such a change).
    virtual void setTriggerMode(int mode);

    // Reads the clock pin and sets clockState (1 without a clock pin).
    void updateClock();
    bool getClockInverted() const;
    // Pauses a running run around the change.
    void setClockInverted(bool inverted);
    // Takes the clock pin off its wire.
    void releaseClockPin();

    int getTriggerMode() const { return m_triggerMode; }
    int getClockState() const { return m_clockState; }
    void setClockPin(IoPin* pin) { m_clockPin = pin; }
    IoPin* getClockPin() const { return m_clockPin; }

protected:
    bool m_lastClock = false;
    int m_clockState = clockLow;
    int m_triggerMode = triggerClock;
    IoPin* m_clockPin = nullptr;
};
