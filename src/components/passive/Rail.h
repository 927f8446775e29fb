#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;

// A supply rail: a digital pin that drives its node at the set voltage from
// the start of every run. A new voltage is driven at once, with a running
// run paused around the change.
class Rail : public Component, public eElement
{
public:
    Rail(std::string type, std::string id);
    ~Rail() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    // Item lines normally set it; until then the rail stands at 5 V.
    double getVoltage() const { return m_voltage; }
    void setVoltage(double volts);

    // Drives the pin high at the voltage.
    void stamp() override;

    IoPin* outPin() const { return m_outPin; }

private:
    IoPin* m_outPin = nullptr;
    // Host thread only: the step never reads it.
    double m_voltage = 5.0;
};
