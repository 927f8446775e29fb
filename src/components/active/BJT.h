#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eBJT.h"

class ItemDescriptor;

// The bipolar transistor: a component shell around the kernel's eBJT, whose
// pins are the component's own: "<id>-collector" (index 0), "<id>-emiter"
// (index 1) and "<id>-base" (index 0), element pins 0, 1 and 2.
//
// The setters store the value with the run paused around the change (the
// element's own setters do) and raise the element's `changed`; the next
// step window re-evaluates the transistor. Values the element cannot work
// with are refused: the update answers false with one log line.
class BJT : public Component, public eBJT
{
public:
    BJT(std::string type, std::string id);
    ~BJT() override;

    // Re-evaluates the transistor when a parameter changed.
    void updateStep() override;

    // Above 0; 0 and below are refused (alpha = gain / (1 + gain) divides
    // the step's currents).
    bool setGain(double gain);
    // Refused when the saturation current it gives would not be a positive
    // finite number (0 V and below, or too high a voltage).
    bool setThreshold(double volts);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
