#pragma once

#include <memory>
#include <string>

#include "components/passive/VarSource.h"

class IoPin;
class ItemDescriptor;

// A voltage source against ground: its pin "-outPin", a digital pin in
// source mode, holds its node at the value through 1e9 S. A window that
// applies a new value drives it.
class VoltSource : public VarSource
{
public:
    VoltSource(std::string type, std::string id);
    ~VoltSource() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    // Applies a pending value.
    void updateStep() override;

    IoPin* outPin() const { return m_outPin; }

private:
    IoPin* m_outPin;
};
