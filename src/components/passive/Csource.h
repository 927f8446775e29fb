#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;
class Pin;

// The controlled source: control pins "-cpPin" (+) and "-cmPin" (-), output
// pins "-s1Pin" (1) and "-s2Pin" (2). The output is a current (flowing into
// output 2's node and out of output 1's) or a voltage (output 1 above
// output 2, a Norton pair of 1e9 S), either fixed ("Current", "Voltage") or
// gain times a control quantity: the voltage across the control pins, the
// current through them (the pins then joined by 1e9 S, else 1e-9 S), or a
// value a linking component pushes.
//
// The element is the conductance between the control pins; it watches the
// control nodes and re-stamps the output whenever they settle.
//
// Fixed mode (no control pins, no link) takes the control pins' wires out
// of the circuit for good. That happens on the host thread: in the setter or
// link change that makes the source fixed, and in the stamp at a run's
// start; the step only stamps.
//
// Threads: settings are atomics, stored before the element's changed flag
// is raised; the step applies them at the start of its next window, or the
// setter at once while no run goes on.
class Csource : public Component, public eResistor
{
public:
    Csource(std::string type, std::string id);
    ~Csource() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    bool isCurrSource() const { return m_currSource.load(); }
    void setCurrSource(bool current);
    bool isCurrControl() const { return m_currControl.load(); }
    void setCurrControl(bool current);
    bool getControlPins() const { return m_controlPins.load(); }
    // False (with no link) makes the source fixed.
    void setControlPins(bool pins);
    double getGain() const { return m_gain.load(); }
    void setGain(double gain);
    double getVoltage() const { return m_voltage.load(); }
    // Negative voltages are stored as 0.
    void setVoltage(double volts);
    double getCurrent() override { return m_current.load(); }
    // Negative currents are stored as 0.
    void setCurrent(double amperes);

    // A control value pushed by the linking component (index unused): a
    // current when current controlled, else a voltage.
    void setLinkedValue(double value, int index) override;
    // Records or (null) drops the linker; dropping it may make the source
    // fixed.
    bool setLinkedTo(Linkable* linkable) override;

    void stamp() override;
    // The control pins settled: the output follows them.
    void voltChanged() override;
    // Re-stamps control conductance and output after a change.
    void updateStep() override;

    // The control voltage last evaluated (or pushed).
    double getControlValue() const { return m_controlValue; }

private:
    static constexpr double kShort = 999999999.9999999;  // siemens
    static constexpr double kOpen = 1e-9;                // siemens

    bool isFixed() const { return !m_controlPins.load() && !m_hasLinker.load(); }
    // The conductance between the control pins.
    double controlAdmittance() const { return m_currControl.load() ? kShort : kOpen; }
    // The output stamp of a control voltage (before the current-control
    // factor and the gain).
    double outputFor(double controlVolts) const;
    void stampOutput(double current);
    // A change: applied at once while no run goes on.
    void settingChanged();
    void updateSource();
    // Fixed mode: the control pins leave their wires (host thread).
    void dropControlWires();

    Pin* m_cpPin;
    Pin* m_cmPin;
    Pin* m_s1Pin;
    Pin* m_s2Pin;
    std::atomic<double> m_voltage{5.0};
    std::atomic<double> m_current{1.0};
    std::atomic<double> m_gain{1.0};
    double m_controlValue = 0;  // step thread (or host while no step runs)
    std::atomic<bool> m_controlPins{true};
    std::atomic<bool> m_currSource{true};
    std::atomic<bool> m_currControl{false};
    // Whether a linker is recorded, for the step (the linked-to pointer is
    // the host thread's).
    std::atomic<bool> m_hasLinker{false};
};
