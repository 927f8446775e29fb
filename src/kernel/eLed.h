#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kernel/eResistor.h"

// Light-emitting diode: a two-state piecewise-linear diode (off: a 1 nS leak;
// on: a threshold voltage in series with a resistance). Its forward current
// is integrated over simulated time so that the brightness follows the
// average current, not the instantaneous one. The state text is the
// brightness. Pin 0 is the anode, pin 1 the cathode; the owner fills both
// pin slots before the element is stamped.
class eLed : public eResistor
{
public:
    static constexpr double kOffAdmit = 1e-9;         // siemens
    static constexpr double kDefaultThreshold = 2.4;  // volts
    static constexpr double kDefaultSeriesRes = 0.6;  // ohms
    static constexpr double kDefaultMaxCur = 0.03;    // amperes

    explicit eLed(const std::string& id);

    void initialize() override;
    void stamp() override;
    void voltChanged() override;
    std::string getStateText() override;

    // The series resistance of the on state.
    double getRes() override { return seriesRes; }
    // Host-thread setter: pauses a running run around the change (0 ohm
    // becomes 0.1 ohm) and re-evaluates the diode at once.
    void setRes(double resistance) override;
    // Integrates the forward current up to the present simulated time.
    void updateCurrent() override;

    // Once per step window (from the owning component): closes the averaging
    // window every half reactive step and refreshes the brightness.
    void updateBrightness();

    // Forward voltage and maximum current. The setters only store the value
    // and raise `changed`; the owner re-evaluates at its next step window.
    double getThreshold() const { return threshold.load(); }
    void setThreshold(double volts);
    double getMaxCur() const { return maxCur.load(); }
    // A maximum current of zero or less (or not a number) is refused with a
    // log line and false, and the value kept: the brightness divides by it.
    bool setMaxCur(double amperes);

    std::uint32_t getBrightness() const { return brightness; }
    double getAvgCurrent() const { return avgCurrent; }
    double getForwardCurrent() const { return current; }
    double getVoltage() const { return voltage; }
    // False after an evaluation that switched the state, true after one that
    // found it unchanged.
    bool isSettled() const { return converged; }

protected:
    bool converged = true;
    std::uint64_t lastTime = 0;    // ps, integrated up to here
    std::uint32_t brightness = 0;  // 255 x sqrt(avgCurrent / maxCur), not limited
    // Written by host-thread setters while a run may read them.
    std::atomic<double> maxCur{kDefaultMaxCur};
    double avgCurrent = 0;   // A, last completed window
    double charge = 0;       // A x ps in the present window
    double lastCurrent = 0;  // A, held since the last integration
    double elapsed = 0;      // ps, length of the present window
    double brightRatio = 0;
    double voltage = 0;  // V across at the last evaluation
    std::atomic<double> threshold{kDefaultThreshold};
    double seriesRes = kDefaultSeriesRes;  // changed only with the run paused
    double lastIsrc = 0;                   // A, source stamped last

private:
    // The state text of m_textBrightness.
    std::uint32_t m_textBrightness = 0;
    std::string m_text;
};
