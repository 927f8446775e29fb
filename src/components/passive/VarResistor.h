#pragma once

#include <memory>
#include <string>

#include "components/passive/VarResBase.h"

class ItemDescriptor;

// The variable resistor: its value is the resistance in ohms, 0 to 1000 after
// construction, in steps of 1/1000 of the range. A value of 0 counts as the
// element's 1e-12 ohm floor.
class VarResistor : public VarResBase
{
public:
    VarResistor(std::string type, std::string id);
    ~VarResistor() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    // Applies a pending value.
    void updateStep() override;
};
