#pragma once

#include <string>

#include "kernel/eElement.h"

// A bipolar transistor: pin 0 collector, pin 1 emitter, pin 2 base (the
// owner fills the three slots). Each Newton step linearises the Ebers-Moll
// transport equations and writes them into the matrix as admittance entries
// between the three nodes plus a current source per terminal. Both
// junctions are limited against the previous step; a conductance floor that
// grows with the unsettled passes helps hard cases converge.
//
// Each ePin carries one admittance entry toward one far node, so the cross
// entries between base and emitter and between base and collector live on
// the pins of two inner elements that own nothing else.
class eBJT : public eElement
{
public:
    static constexpr double kVt = 0.025865;  // thermal voltage, V

    explicit eBJT(const std::string& id);
    ~eBJT() override;

    void stamp() override;
    // One Newton step of both junctions.
    void voltChanged() override;

    virtual bool isPnp() const { return pnp; }
    // Takes effect at the next step (raises `changed`).
    virtual void setPnp(bool pnp);

    // Forward current gain; values not above 0 (or not finite) are refused.
    void setGain(double gain);
    double getGain() const { return gain; }
    // Junction critical voltage; derives the saturation current. Values not
    // above 0, and values whose saturation current would not be a positive
    // finite number, are refused.
    void setThreshold(double volts);
    double getThreshold() const { return threshold; }

protected:
    double baseCurrent = 0;  // A, times the polarity sign
    double lastVbe = 0;      // after limiting, own polarity
    double lastVbc = 0;
    double gain = 100;
    const double vt = kVt;
    double satCur = 1e-13;
    double threshold = 0.6707355264351943;
    const double alphaR = 0.5;
    double alphaF = 100.0 / 101.0;
    bool pnp = false;

    eElement beJunction;
    eElement bcJunction;
    ePin* bcPin0 = nullptr;  // on the base, toward the collector
    ePin* bcPin1 = nullptr;  // on the collector, toward the base
    ePin* bePin0 = nullptr;  // on the base, toward the emitter
    ePin* bePin1 = nullptr;  // on the emitter, toward the base
    ePin* collectorPin = nullptr;
    ePin* emitterPin = nullptr;
};
