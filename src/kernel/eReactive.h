#pragma once

#include <cstdint>

#include "kernel/eResistor.h"

// Companion model of a capacitor or inductor: at every step of the reactive
// clock the element measures its voltage and stamps a new equivalent current
// beside its step admittance. The capacitor and inductor components supply
// both through getStepRes and getStepCurrent.
class eReactive : public eResistor
{
public:
    // Joins the front of the reactive clock's list.
    explicit eReactive(const std::string& id);
    // Leaves the reactive clock's list.
    ~eReactive() override;

    void stamp() override;
    // One reactive step: a new companion current when the voltage moved.
    void runEvent() override;

    // Companion resistance (ohm) for the present step; the base gives 0.
    virtual double getStepRes() { return 0; }
    // Companion current (A) for the next step; reads lastVolt (just
    // measured), admit (applied) and curSource (previous). The base gives 0.
    virtual double getStepCurrent() { return 0; }
    // Companion current (A) for an interval that begins with a new step, from
    // the state the ended interval left: lastVolt, curSource, and admit
    // already at the new step. The base keeps curSource, right for a
    // companion whose current source is its state (an inductor's current).
    virtual double getNewStepCurrent() { return curSource; }

    // Reads the step from the reactive clock again and re-applies the step
    // resistance (after a value or step change).
    void updateStepSize();
    // The reactive clock begins an interval of a new step at this event,
    // right after runEvent closed the one that ended (at the step it was
    // solved with): takes the new step (updateStepSize) and stamps the
    // companion current the new step gives (getNewStepCurrent).
    void takeNewStep();

    double getInitVolt() const { return initVolt; }
    void setInitVolt(double volt) { initVolt = volt; }
    // The field holds the current with the opposite sign.
    double getInitCurrent() const { return -initCurrent; }
    void setInitCurrent(double current) { initCurrent = -current; }

protected:
    void readStep();
    // Makes `i` the companion current and stamps it into both pins' nodes;
    // both pins must be connected.
    void stampSource(double i);

    double initCurrent = 0;    // companion current at run start (A)
    double curSource = 0;      // companion current stamped last (A), into pin 0's node
    double initVolt = 0;       // voltage across at run start (V)
    double lastVolt = 0;       // voltage across at the last step (V)
    double stepSec = 0;        // reactive step (s)
    std::uint64_t stepPs = 0;  // reactive step (ps)
};
