#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// A DC source: an ideal voltage behind a small internal resistance, stamped
// as its Norton equivalent (the conductance G between the terminals, the
// current G x V into the positive terminal "-lPin" and out of "-rPin").
//
// Threads: the setters run on the host thread, also during a run; they only
// store the value and raise the element's changed flag. The step applies
// both values at the start of its next window (updateStep), so the element's
// stamped admittance is touched by the step alone while a run goes on.
class Battery : public Comp2Pin, public eResistor
{
public:
    Battery(std::string type, std::string id);
    ~Battery() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getVoltage() const { return m_voltage.load(); }
    // Volts; values below 1e-12 (zero and negative included) count as 1e-12.
    void setVoltage(double volts);

    // The internal resistance; values below 1e-14 ohm count as 1e-14.
    double getRes() override { return 1 / m_admittance.load(); }
    void setRes(double resistance) override;

    void stamp() override;
    void updateStep() override;

    // Both terminals had nodes at the last stamp.
    bool isConnected() const { return m_connected; }

private:
    void stampCurrents();

    std::atomic<double> m_voltage{5.0};
    // The admittance asked for; the step copies it into the element.
    std::atomic<double> m_admittance{1000.0};
    // Written by the stamp (host thread, before the step starts), read by
    // the step.
    bool m_connected = false;
};
