#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class IoPin;
class ItemDescriptor;

// The wire meter: a 1 µΩ resistor placed in series in a connection. The
// ammeter samples its current (from "-lPin" to "-rPin") under the wire
// meter's id; a third pin, "-outnod", is driven to a voltage numerically
// equal to that current, one step window late, for other parts to use.
class Wire : public Component, public eResistor
{
public:
    Wire(std::string type, std::string id);
    ~Wire() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    // Amperes from "-lPin" to "-rPin"; 0 while a pin has no node.
    double getCurrent() override;
    // Drives "-outnod" at the present current.
    void updateStep() override;

    IoPin* outPin() const { return m_outPin; }

private:
    IoPin* m_outPin = nullptr;
};
