#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eMosfet.h"

class ItemDescriptor;

// The MOS transistor: a component shell around the kernel's eMosfet. Drain
// "<id>-Dren" (index 0) and source "<id>-Sour" (index 1) are plain pins; the
// gate "<id>-Gate" (index 0) is a digital input pin, which loads its node
// with its input impedance. They are the element's pins 0, 1 and 2.
//
// The setters store the value with the run paused around the change (the
// element's own setters do) and raise the element's `changed`; the next
// step window refreshes the derived values and re-evaluates the channel.
class Mosfet : public Component, public eMosfet
{
public:
    Mosfet(std::string type, std::string id);
    ~Mosfet() override;

    // Applies a parameter change: derived values, then one evaluation.
    void updateStep() override;

    // Below 0.01 V ignored (answers true); 10 V and above refused (the
    // saturation divisor (10 - Vth) x RDSon would not be positive).
    bool setThreshold(double volts);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
