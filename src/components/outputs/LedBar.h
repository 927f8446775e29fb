#pragma once

#include <memory>
#include <string>

#include "components/outputs/LedGroup.h"

class ItemDescriptor;

// A row of independent LEDs in one package. LED i is an inner LED
// "<id>-led<i>" (item type "LEDSMD") whose anode and cathode are the bar's
// pins "<id>-led<i>-pinP" and "<id>-led<i>-pinN" (pin table entries 2i and
// 2i + 1). Every LED reports its own brightness when its id makes it an
// output element (when the bar's id contains "Led"). All LEDs share one set
// of settings: every write goes to all of them, every read comes from LED 0.
//
// "Size" (1 to kMaxSize) adds or removes LEDs at the end; LEDs that stay keep
// their pins and wires. A size change stops a run first, also to the same
// size; nothing restarts it.
class LedBar : public LedGroup
{
public:
    static constexpr int kMaxSize = 64;

    LedBar(std::string type, std::string id);
    ~LedBar() override;

    // Deletes every LED and its pins, then the base hook.
    void remove() override;

    int getSize() const { return static_cast<int>(m_leds.size()); }
    // Below 1 gives 1; above kMaxSize is refused (false, one log line,
    // nothing changes and a run goes on).
    bool setSize(int size);
    bool isGrounded() const;
    void setGrounded(bool grounded);
    // Forward voltage, maximum current and series resistance: written to
    // every LED (LedGroup), read from LED 0.
    double getThreshold() const;
    double getMaxCurrent() const;
    // Zero or less is refused (false, one log line) before any LED changes.
    bool setMaxCurrent(double amperes);
    double getRes();

    LedSmd* getLed(int i) const { return m_leds.at(static_cast<std::size_t>(i)).get(); }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Adds k LEDs at the end; when the bar already had LEDs, each new one
    // takes LED 0's settings (its forward voltage then from its colour).
    void createLeds(int k);
    // Removes the last k LEDs with their pins and the wires on them.
    void deleteLeds(int k);
};
