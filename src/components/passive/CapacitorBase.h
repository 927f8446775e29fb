#pragma once

#include <string>

#include "components/passive/Reactive.h"

// The capacitor shared by the plain and the electrolytic one: a
// backward-Euler step of i = C dv/dt. With the step h and the applied
// capacitance C the companion is G = C / h in parallel with a current
// G x v(previous step), so the element passes C (v - v_prev) / h.
// Properties: "Capacitance" (F), "Resistance" (the series resistor, ohms)
// and "InitVolt" (the voltage across at the start of a run).
class CapacitorBase : public Reactive
{
public:
    CapacitorBase(std::string type, std::string id);

    double getStepRes() override;
    double getStepCurrent() override;
    double getNewStepCurrent() override;

    // The applied capacitance (F).
    double getCapacitance() const { return getAppliedValue(); }
};
