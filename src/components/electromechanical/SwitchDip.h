#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class ItemDescriptor;

// A bank of independent on/off switches: switch i joins its pins
// "<id>-switch<i>-pinP" (pin 2i) and "<id>-switch<i>-pinN" (2i + 1) at
// 1000 S when on, 0 S when off, stamped straight onto the two pins' nodes.
// "Size" is the number of switches (8 by default; a change stops a run),
// the hidden "State" the on/off mask, bit i for switch i. A new pattern is
// applied at the next step window.
//
// Circuit texts cannot create a DIP bank (the item registry does not list
// it); it stands ready for a registry entry.
//
// Threads: the mask, the switch states and the element's changed flag are
// written by the host and read by the step (atomics); the flag is taken
// with an exchange before the states are applied, so a change that lands
// meanwhile is applied by the next window. Switches are added and removed
// only with the run stopped.
class SwitchDip : public Component, public eElement
{
public:
    // One mask bit per switch: a bank of more switches is refused.
    static constexpr int kMaxSize = 32;
    static constexpr double kOnAdmit = 1000;
    static constexpr double kOffAdmit = 0;

    SwitchDip(std::string type, std::string id);
    ~SwitchDip() override;

    // Couples the pins of every switch and applies the states at once.
    void stamp() override;
    // Applies a pending change.
    void updateStep() override;
    // Toggles the switch of that key code.
    void keyPressed(int key) override;
    // Removes every switch, then the base hook.
    void remove() override;

    int getSize() const { return static_cast<int>(m_switches.size()); }
    // Stops a run first; 0 means 8, a negative size removes every switch,
    // above kMaxSize is refused (false, one log line, nothing changes).
    bool setSize(int size);
    int getState() const { return static_cast<int>(m_mask.load()); }
    // The mask; equal to the present one changes nothing.
    void setState(int mask);

    void addSwitches(int count);
    void removeSwitches(int count);
    // Recomputes the mask from the switches and asks for a re-stamp.
    void updateMask();
    // Stamps every switch's admittance on its pins' nodes.
    void applyStates();

    // Switch i is on (false for an index out of range).
    bool isOn(int i) const;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    struct Switch
    {
        int key;
        std::atomic<bool> on{true};
    };

    std::uint32_t maskOfSwitches() const;

    std::vector<std::unique_ptr<Switch>> m_switches;
    std::atomic<std::uint32_t> m_mask{0};
};
