#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/LinkedComponent.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// A DC motor: electrically a resistor between "<id>-lPin" and "<id>-rPin"
// ("Resistance", 100 Ohm); mechanically a shaft that turns at "RPM_Nominal"
// when the voltage from the left to the right terminal is "Volt_Nominal",
// in proportion otherwise (backwards for the opposite sign). The position is
// counted in 1/16 degree (5760 a turn), kept between -2880 and 2880 and
// restarted at 0 with every run. Once per step window the components named
// in "Link" get it as a per-mille fraction of a turn: 1000 - e for a
// positive position e = position x 1000 / 5760, else -e.
//
// The voltage is integrated over simulated time whenever a terminal node
// changes (both terminals wired) and at the start of every window.
//
// Threads: the integration and the linked values run on the step thread.
// "RPM_Nominal" and "Volt_Nominal" are set by the host and read by the step
// (atomics); "Resistance" is re-stamped at once with the run paused.
class DcMotor : public LinkedComponent, public eResistor
{
public:
    static constexpr double kTurn = 5760;  // 1/16 degree

    DcMotor(std::string type, std::string id);
    ~DcMotor() override;

    // Position and integral cleared.
    void initialize() override;
    // Watches both terminal nodes when both exist, then stamps the resistor.
    void stamp() override;
    void voltChanged() override;
    // Integrates, moves the shaft and hands the position on.
    void updateStep() override;

    int getRpm() const { return m_rpm.load(); }
    // 0 or less gives 1.
    void setRpm(int rpm);
    double getVoltNominal() const { return m_voltNominal.load(); }
    // 0 and values that are not finite are refused; a negative value turns
    // the motor the other way.
    bool setVoltNominal(double volts);

    // Step thread (or while no step runs).
    double getPosition() const { return m_position; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    void integrate();

    std::atomic<int> m_rpm{60};
    std::atomic<double> m_voltNominal{5.0};
    std::atomic<double> m_speedFactor{60 * 96.0};  // position units a second at the nominal voltage

    // Step thread only.
    double m_voltage = 0;
    double m_position = 0;
    double m_sum = 0;  // integral of voltage / voltNominal, seconds
    std::uint64_t m_lastTime = 0;
};
