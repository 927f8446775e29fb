#pragma once

#include <memory>
#include <string>

#include "components/passive/Reactive.h"

class ItemDescriptor;

// The inductor of real-time runs: a backward-Euler step of v = L di/dt. With
// the step h and the applied inductance L the companion is G = h / L in
// parallel with the current I; each reactive step I becomes I - G x v, so
// the companion current is always minus the inductor current (counted from
// the left pin toward the mid node), which grows by (h / L) x v per step.
// A new step keeps that current (eReactive's getNewStepCurrent).
// Properties: "Inductance" (H), "Resistance" (the series resistor, ohms) and
// "InitVolt", which holds the initial current (A).
class Inductor : public Reactive
{
public:
    Inductor(std::string type, std::string id);

    double getStepRes() override;
    double getStepCurrent() override;
    // One reactive step. The current is integrated at every step, also when
    // the voltage across is exactly the one of the previous step: under a
    // constant voltage the current keeps growing.
    void runEvent() override;

    // The applied inductance (H).
    double getInductance() const { return getAppliedValue(); }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
