#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;
class Pin;

// The behavioural operational amplifier: a high-gain amplifier of the
// difference between "<id>-inputNinv" and "<id>-inputInv", limited to two
// rails, that drives "<id>-output" through its output impedance (the output
// pin's conductance to ground plus a current entry of output / impedance).
// The rails are "Volt_Pos" and "Volt_Neg", or, with "Power_Pins", the
// voltages of "<id>-powerPos" and "<id>-powerNeg".
//
// It is a non-linear element of its own, called back whenever one of its
// three signal nodes moves: each unsettled pass alternates a small trial
// step of the output (1 uV, the nudge) with a secant step that solves the
// loop from the response the nudge measured, until the input difference
// and the target output both move less than 5 uV.
//
// Threads: the setters run on the host thread and store atomics; the
// element's `changed`, taken by the next step window, applies them.
// "Out_Imped" is applied at once while no run exists; "Power_Pins" false
// removes the supply pins' wires at once (the running nodes stay until the
// next start).
class OpAmp : public Component, public eElement
{
public:
    OpAmp(std::string type, std::string id);
    ~OpAmp() override;

    // Resets the iteration; the secant weight is 1e-6 / gain.
    void initialize() override;
    // Non-linear on the two inputs and the output; the output's current
    // entry.
    void stamp() override;
    // One pass of the nudge-and-secant iteration.
    void voltChanged() override;
    // Applies a changed setting: the secant weight for the present gain,
    // the output conductance, then one pass.
    void updateStep() override;

    double getGain() const { return m_gain.load(); }
    // 0 and above; a negative gain is refused (the secant divisor could
    // reach 0).
    bool setGain(double gain);
    double getOutImp() const { return m_outImp.load(); }
    // At least 1e-9 ohm.
    void setOutImp(double ohms);
    bool isPowerPins() const { return m_powerPins.load(); }
    void setPowerPins(bool on);
    bool isSwitchPins() const { return m_switchPins; }
    void setSwitchPins(bool on) { m_switchPins = on; }
    double getVoltPos() const { return m_voltPos.load(); }
    void setVoltPos(double volts);
    double getVoltNeg() const { return m_voltNeg.load(); }
    void setVoltNeg(double volts);

    // The output the last pass stamped.
    double getLastOut() const { return m_lastOut; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // The output's current entry for the output voltage.
    void stampOutput(double volts);

    IoPin* m_inputNinv;
    IoPin* m_inputInv;
    IoPin* m_output;
    Pin* m_powerPos;
    Pin* m_powerNeg;

    // Host-set values the step reads.
    std::atomic<double> m_gain{1000};
    std::atomic<double> m_outImp{1e-9};
    std::atomic<double> m_voltPos{5};
    std::atomic<double> m_voltNeg{0};
    std::atomic<bool> m_powerPins{false};
    // Stored only (host thread).
    bool m_switchPins = false;

    // Iteration state (step thread, or host while no step runs).
    double m_lastOut = 0;
    double m_lastIn = 0;
    bool m_nudge = false;
    double m_tolerance = 5e-6;
    double m_secantWeight = 1e-9;
};
