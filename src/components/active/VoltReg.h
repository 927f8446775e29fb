#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// The three-terminal adjustable regulator: a 1 uOhm resistor between
// "<id>-input" and "<id>-output" plus a regulating current pair (into the
// input, out of the output) that holds the output "Voltage" above
// "<id>-ref". Below 0.7 V of headroom it drops out: the output follows the
// input 0.7 V lower (0 V for an input under 0.7 V). Load current flows
// through the 1 uOhm path, so the output sags by load x 1e-6 V.
//
// It regulates only when all three pins are wired; otherwise it is the bare
// resistor. The pair is recomputed as a non-linear element whenever one of
// the three nodes moves, and re-stamped when it moves by 1 mA or more.
//
// Threads: "Voltage" is stored as an atomic on the host thread and applied
// at the next step window.
class VoltReg : public Component, public eResistor
{
public:
    VoltReg(std::string type, std::string id);
    ~VoltReg() override;

    void stamp() override;
    void voltChanged() override;
    void updateStep() override;

    double getVoltage() const { return m_voltage.load(); }
    void setVoltage(double volts);

    // All three pins had nodes at the last stamp.
    bool isConnected() const { return m_connected; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<double> m_voltage{0};
    bool m_connected = false;
    double m_lastCurrent = 0;  // A, the pair stamped last
};
