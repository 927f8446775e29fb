#pragma once

#include <atomic>
#include <string>

#include "framework/Component.h"
#include "kernel/eLed.h"
#include "kernel/eNode.h"

// Base of the single LEDs (the circuit item Led and the inner LED of bars,
// matrices and displays): a component joined with an LED element of the
// same id. It adds the colour (which sets the forward voltage), an optional
// cathode tied to ground, the electric properties, and a per-step refresh of
// the brightness and the two overload flags.
//
// The element id is the component id, so an LED whose id contains "Led" is
// an output element whose brightness the host receives.
//
// Threads: "Color", "Threshold" and "MaxCurrent" only store a value and
// raise the element's `changed`; the step re-evaluates the diode in its next
// updateStep. "Resistance" pauses a running run around its change;
// "Grounded" stops it first (the pins change).
class LedBase : public Component, public eLed
{
public:
    LedBase(std::string type, std::string id);

    // Refreshes brightness and overload flags; applies a changed setting.
    void updateStep() override;
    // Clears the overload flags, ties a grounded cathode to the ground node,
    // resets the element.
    void initialize() override;

    // Colour name; a name not in the list selects "Yellow" (2.4 V).
    void setColor(std::string color);
    std::string getColor();
    void setGrounded(bool grounded);
    bool isGrounded() const { return m_grounded.load(); }

    // The 0 V reference of grounded cathodes, shared by every LED: a node
    // without id, in no Simulator's node list.
    static eNode groundNode;

    struct ColorInfo
    {
        const char* name;
        double threshold;  // forward voltage, V
    };
    static constexpr int kColorCount = 7;
    static const ColorInfo kColors[kColorCount];

private:
    std::atomic<bool> m_grounded{false};
    std::atomic<int> m_color{0};
};
