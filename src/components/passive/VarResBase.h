#pragma once

#include <atomic>
#include <string>

#include "framework/Dialed.h"
#include "framework/propGroup.h"
#include "kernel/eResistor.h"

// Base of the two-pin resistors whose resistance follows one quantity set
// like a dial: the variable resistor (the quantity is the resistance
// itself) and the light, force and temperature sensors. It keeps the value
// inside a range, snaps it to 1/1000 of the range and, when a dial step is
// set, to a multiple of that step; the subclass's updateStep turns a
// pending value into a resistance.
//
// Pins "<id>-lPin" (0) and "<id>-rPin" (1) are the element's two pins.
//
// Threads: the setters run on the host thread (loading or a host update).
// The value is stored before `valueChanged` is raised, and the step reads
// it after taking the flag, so a window never applies a half-made change;
// the subclasses' law parameters are atomics too. While no run goes on a
// change is applied at once; during a run at the start of the next window.
// Range and dial step are read by the host thread only.
class VarResBase : public Dialed, public eResistor
{
public:
    VarResBase(std::string type, std::string id);
    ~VarResBase() override;

    double getVal() const { return m_value.load(); }
    double getMinVal() const { return m_minVal; }
    double getMaxVal() const { return m_maxVal; }
    double getStep() const { return m_step; }

    // Clamps into the range, snaps to the range grid and the dial step, and
    // applies (at once while no run goes on).
    void setVal(double value);
    // Negative steps count as 0 (no dial step). Applies from the next value.
    void setStep(double step);
    // The present value through setVal again.
    void reapplyVal() { setVal(getVal()); }

    // Minimum and maximum are raised to 1e-12 here (the temperature sensors
    // allow any); a range that would pass the other end stops at it. A
    // range whose width is not a finite number is refused: false, one log
    // line, the range and the value unchanged.
    virtual bool setMaxVal(double value);
    virtual bool setMinVal(double value);
    // Marks the value as pending.
    virtual void markChanged();
    // The value at a dial position in thousandths of the range (not
    // clamped, no range grid), then the dial step.
    virtual void setDialValue(int dial);

    // Index 0 (what the linking parts send) changes nothing; other indexes
    // set the value.
    void setLinkedValue(double value, int index) override;
    // Every run starts (and stops) with the resistance recomputed.
    void initialize() override;

protected:
    // Ids and captions of the group "Main", in the quantity's unit.
    struct MainIds
    {
        const char* value;
        const char* min;
        const char* minCaption;
        const char* max;
        const char* maxCaption;
        const char* unit;
        bool valueFirst;  // the value before the range (else after it)
    };
    // The group "Main" (flags 0): the value ("Current Value"), the range
    // and "Dial_Step". Remembers the range ids for refusal lines.
    propGroup mainGroup(const MainIds& ids);

    // Stores a new range, after checking that its width is a number, and
    // re-applies the value. `property` and `asked` name the refused change.
    bool setRange(double min, double max, const std::string& property, double asked);
    const std::string& minId() const { return m_minId; }
    const std::string& maxId() const { return m_maxId; }

    // The element's resistance from a sensor law. A law that gives no
    // number (0 x infinity at its ends) leaves the part open.
    void applyResistance(double ohms);

private:
    // Dial step, store, and apply.
    void store(double value);

    std::atomic<double> m_value{0};
    double m_minVal = 0;
    double m_maxVal = 1000;
    double m_step = 0;
    std::string m_minId;
    std::string m_maxId;
};
