#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// A hobby servo: a shaft angle of 0 ... 180 degrees that follows the width
// of the pulses on its signal pin. Three logic inputs with the thresholds of
// the servo's logic family: "<id>-in0" (V+), "<id>-in1" (Gnd) and
// "<id>-in2" (Sig), the last also the clock pin. A pulse from a rising to
// the next falling edge of the signal sets the target angle,
// (width - "MinPulse") x 180 / ("MaxPulse" - "MinPulse") held within
// 0 ... 180 (widths in microseconds); while the supply and ground inputs
// read the same level the servo is unpowered and aims at 90. At every step
// window the shaft moves toward the target at 60 degrees per "Speed"
// seconds (0 jumps). Every run starts aiming at 90; the angle is kept from
// run to run and reported nowhere.
//
// Threads: the pulse timing and the shaft run on the step thread. "Speed",
// "MinPulse" and "MaxPulse" are set by the host and read by the step
// (atomics).
class Servo : public LogicComponent
{
public:
    Servo(std::string type, std::string id);
    ~Servo() override;

    // Moves the shaft toward the target.
    void updateStep() override;
    // Forgets any pulse, aims at 90, watches supply and ground (all three
    // inputs wired), then the device's stamp.
    void stamp() override;
    // Times the signal's pulses.
    void voltChanged() override;

    double getSpeed() const { return m_speed.load(); }
    // A negative speed is refused (the shaft would move away from its
    // target without end), and one that is not finite.
    bool setSpeed(double seconds);
    double getMinPulse() const { return m_minPulse.load(); }
    // Kept only while it stays below "MaxPulse"; otherwise ignored (still
    // true). A value that is not finite is refused.
    bool setMinPulse(double us);
    double getMaxPulse() const { return m_maxPulse.load(); }
    // Kept only while it stays above "MinPulse"; otherwise ignored (still
    // true). A value that is not finite is refused.
    bool setMaxPulse(double us);

    // Step thread (or while no step runs).
    double getAngle() const { return m_angle; }
    double getTarget() const { return m_target; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // The simulated time in whole microseconds.
    static std::uint64_t nowUs();

    std::atomic<double> m_speed{0.2};      // seconds per 60 degrees
    std::atomic<double> m_minPulse{1000};  // microseconds for 0 degrees
    std::atomic<double> m_maxPulse{2000};  // microseconds for 180 degrees

    // Step thread only.
    double m_angle = 90;
    double m_target = 90;
    std::uint64_t m_pulseStart = 0;  // 0: no pulse being measured
    std::uint64_t m_lastUpdate = 0;
};
