#pragma once

#include <string>

#include "kernel/eResistor.h"

// A field-effect transistor: pin 0 drain, pin 1 source, pin 2 gate (the
// owner fills the slots). The channel is a conductance of 1 / RDSon plus a
// current source that takes away whatever that conductance would pass beyond
// a square-law saturation current set by the gate overdrive; below the
// effective threshold the channel is a 1 nS leak. The source value is found
// by fixed-point iteration until it moves by less than 5 uA.
//
// The element does not read its `changed` flag: the owner does, once per
// step, and then calls updateValues() and voltChanged(). Setters meant for
// the host thread pause a running simulation around the change.
class eMosfet : public eResistor
{
public:
    explicit eMosfet(const std::string& id);

    void stamp() override;
    void voltChanged() override;

    // Clamped to 1e-9 .. 1000 ohm; derived values follow at updateValues().
    void setRDSon(double ohms);
    double getRDSon() const { return rdson; }
    // Values below 0.01 V are ignored, and so are values of 10 V or more
    // (the saturation divisor (10 - Vth) x RDSon would not be positive).
    void setThreshold(double volts);
    double getThreshold() const { return threshold; }
    void setPChannel(bool pChannel);
    bool isPChannel() const { return pChannel; }
    void setDepletion(bool depletion);
    bool isDepletion() const { return depletion; }

    // kRDSon and the effective threshold from threshold, RDSon and mode.
    void updateValues();

protected:
    double tolerance = 5e-6;     // A
    double lastIsrc = 0;         // A
    double threshold = 3.0;      // V
    double kRDSon = 7.0;         // (10 - Vth) x RDSon
    double rdson = 1.0;          // ohm
    double overdrive = 0;        // V
    double effThreshold = 2.25;  // V
    bool pChannel = false;
    bool depletion = false;
};
