#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "components/logic/IoComponent.h"
#include "framework/eClockedDevice.h"

// Base of every logic device: a digital component (IoComponent) that is
// also the element through which the kernel reaches it (eClockedDevice,
// with the device's id): stamp, watched-node changes and events run on the
// whole device. It adds pins from descriptor lists, the trigger setting by
// text, an optional output-enable pin (active low) with the "Tristate"
// switch, and the stamp every device starts its run with.
//
// Threads: setters run on the host thread; the stamp inside the start of a
// run; the voltage-change handlers on the step. "Tristate" and the input
// impedance re-stamp pins and pause a running run around the change; the
// thresholds are atomics in the pins.
class LogicComponent : public IoComponent, public eClockedDevice
{
public:
    LogicComponent(std::string type, std::string id);
    ~LogicComponent() override;

    using Component::getId;

    // Inputs, outputs, other pins, then the output-enable and clock pins.
    std::vector<Pin*> getPins() override;
    // Also takes the output-enable and clock pins off their wires.
    void remove() override;

    // The input settings also reach the clock pin.
    void setInputHighV(double volts) override;
    void setInputLowV(double volts) override;
    void setInputImped(double ohms) override;

    // The common start of a run: outputs driven low, clock stamped, the
    // output-enable node watched, outputs enabled, then one evaluation.
    void stamp() override;
    // Applies the next queued output word (devices queue none: their
    // outputs change at once).
    void runEvent() override { runOutQueue(); }
    // "Tristate": true puts the output-enable pin in use; false takes it off
    // its wire. Devices without that pin ignore it.
    virtual void setTristate(bool on);
    bool getTristate() const { return m_tristate; }
    // "Tristate", as the devices that offer it declare it.
    comProperty* tristateProp(int flags);

    // Builds the device's pins from descriptors ("I..." inputs, "O..."
    // outputs), numbered on from the pins already listed.
    void init(const std::vector<std::string>& descriptors);
    // Keeps the output-enable pin and marks it inverted: low enables.
    void setOePin(IoPin* pin);
    IoPin* getOePin() const { return m_oePin; }
    // Reads the output-enable pin; a change of its reading puts the outputs
    // into or out of high impedance.
    void updateOutEnabled();
    bool isOutEnabled() const { return m_outEnabled; }

    // "Trigger": "None" 0, "Enable" 2, any other text 1 (clock edge). A
    // change stops a running run.
    void setTrigger(const std::string& text);
    std::string getTrigger() const { return m_triggerText; }

    // The option text of the devices' "Trigger" properties.
    static const char* const triggerOptions;

protected:
    // The element side of the device, for watching nodes and queuing events.
    eElement* element() { return this; }
    // From now on a change of any input node calls voltChanged.
    void watchInputs();

    bool m_outEnabled = true;
    std::atomic<bool> m_tristate{false};
    std::string m_triggerText;
    IoPin* m_oePin = nullptr;
};
