#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;

// A switchable one-pin source: a digital pin forced to drive its node at the
// set voltage. Changes take effect at the start of the next step window.
//
// The component's `changed` flag is the output request: construction and
// every host update raise it (the update before it sets the property, so
// "Out" false withdraws it), and the next window that finds the element's
// changed flag raised drives the output high and clears the request.
//
// Base of the clock family, which may override stamp, setOut and
// updateOutput and keeps this updateStep.
class FixedVolt : public Component, public eElement
{
public:
    FixedVolt(std::string type, std::string id);
    ~FixedVolt() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getVoltage() const { return m_voltage.load(); }
    // Stored and given to the pin as its high level; driven at the next
    // window that serves a request.
    void setVoltage(double volts);

    bool isSmall() const { return m_small; }
    void setSmall(bool small) { m_small = small; }

    // The pending output request.
    bool isOut() const { return Component::changed.load(); }
    virtual void setOut(bool on);
    // Stopped: the pin goes to its low level at once. Running: the next
    // window looks at the request.
    virtual void updateOutput();

    void stamp() override;
    void updateStep() override;

    IoPin* outPin() const { return m_outPin; }

protected:
    // Stores the voltage alone: the pin's high level stays, nothing is
    // asked of the next window.
    void storeVoltage(double volts) { m_voltage = volts; }

    IoPin* m_outPin = nullptr;

private:
    std::atomic<double> m_voltage{5.0};
    bool m_small = false;  // a display attribute of the host
};
