#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// An incandescent lamp: electrically a plain resistor (5 Ω after
// construction) between "<id>-lPin" and "<id>-rPin"; visually a brightness
// that follows the time-averaged magnitude of its current relative to the
// rated current "MaxCurrent": 25 when dark, 25 + trunc(255 x sqrt(ratio))
// once lit, without a cap (280 at the rated current, 535 at four times it).
// The brightness is the state text, sampled for the host when the id makes
// the lamp an output element. The two overload flags follow the averaged
// current (above 1.5 and above 2 times the rated current).
//
// Threads: the accumulation and the windows run on the step thread;
// "MaxCurrent" is written by the host and read by the step (an atomic,
// taken at the next window); "Resistance" pauses a running run around the
// re-stamp.
class Lamp : public Comp2Pin, public eResistor
{
public:
    static constexpr std::int64_t kDark = 25;

    Lamp(std::string type, std::string id);
    ~Lamp() override;

    // Closes an averaging window once more than half a reactive step has
    // been accumulated, and refreshes brightness and overload flags.
    void updateStep() override;
    // Dark, averages cleared, flags cleared.
    void initialize() override;
    // Watches both nodes, then stamps the resistor.
    void stamp() override;
    // Takes the present current magnitude and accumulates.
    void voltChanged() override;
    std::string getStateText() override;
    // Counts the current held since the last accumulation with the simulated
    // time it was held.
    void updateCurrent() override;

    double getMaxCurrent() const { return m_maxCurrent.load(); }
    // A rated current of zero or less is refused (false, one log line, the
    // value kept): the brightness divides by it.
    bool setMaxCurrent(double amperes);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<double> m_maxCurrent{0.2};  // A
    double m_presentCurrent = 0;            // A, at the last voltage change
    std::uint64_t m_lastTime = 0;           // ps, accumulated up to here
    std::int64_t m_brightness = kDark;
    double m_lastAverage = 0;  // A, of the last completed window
    double m_weightedSum = 0;  // A x ps in the present window
    double m_heldCurrent = 0;  // A, held since the last accumulation
    double m_windowTime = 0;   // ps in the present window

    // The state text of m_textBrightness, made again only on a change.
    std::int64_t m_textBrightness = -1;
    std::string m_text;
};
