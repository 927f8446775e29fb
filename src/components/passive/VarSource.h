#pragma once

#include <atomic>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

// Base of the one-pin sources whose value the host sets (the voltage source
// and the current source). It keeps the value with a maximum and a minimum;
// a value outside them widens the range instead of being clamped. A new
// value is applied at once while the circuit is stopped, at the start of
// the next window during a run.
//
// Threads: the setters run on the host thread; range and value are stored
// before the flags are raised, and the step reads the value after taking
// them. The maximum and the minimum are the host thread's alone.
class VarSource : public Component, public eElement
{
public:
    VarSource(std::string type, std::string id);
    ~VarSource() override;

    double getValue() const { return m_value.load(); }
    double getMaxValue() const { return m_maxValue; }
    double getMinValue() const { return m_minValue; }
    // Raises the maximum or lowers the minimum to a value outside them.
    void setValue(double value);
    // A maximum below the minimum is placed 0.001 above it; a value above
    // the new maximum comes down to it.
    void setMaxValue(double value);
    // A minimum above the maximum is placed 0.001 below it; the value stays.
    void setMinValue(double value);

    // "Running": always true, whatever is set.
    bool isRunning() const { return true; }
    void setRunning(bool) {}

    // Every run applies the value in its first window.
    void initialize() override;

protected:
    // Asks for the value to be applied. The component's `changed` flag is
    // raised first: the voltage source drives its pin only while it is set
    // (the current source does not look at it).
    void requestApply();

private:
    double m_maxValue = 0;
    double m_minValue = 0;
    std::atomic<double> m_value{0};
};
