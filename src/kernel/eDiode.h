#pragma once

#include <string>

#include "kernel/DiodeModel.h"
#include "kernel/eResistor.h"

// A junction diode between pin 0 (anode) and pin 1 (cathode): an eResistor
// whose admittance and current source are the Newton companion of the
// junction, recomputed each time the voltage across it moves, with
// junction-voltage limiting forward and, when a breakdown voltage is set,
// in reverse (zener).
//
// Parameters come from a named model (DiodeModels) or the single setters.
// A new element starts on the "Diode Default" parameters. Setters meant for
// the host thread pause a running simulation around the change; setters
// that would give a non-finite junction (see DiodeModels::isUsable) change
// nothing.
class eDiode : public eResistor
{
public:
    static constexpr double kVt = 0.025865;  // thermal voltage, V

    // The values the Newton step works with, derived from Is, N and BV.
    struct Derived
    {
        double vScaled = 0;       // N x Vt
        double vScaledInv = 0;    // 1 / (N x Vt)
        double threshold = 0;     // forward critical voltage
        double brkKnee = 0;       // offset of the breakdown exponential
        double brkThreshold = 0;  // critical voltage of the reverse limiting
        double gMin = 0;          // conductance floor, 0.01 x Is
    };

    explicit eDiode(const std::string& id);
    ~eDiode() override;

    void stamp() override;
    // One damped Newton step of the junction.
    void voltChanged() override;

    // Picks a model by name from the diode, zener and LED tables (in that
    // order). "Custom" and unknown names only change the name shown.
    void setModel(const std::string& name);
    std::string getModel() const { return model; }
    void applyModel(const DiodeModel& entry);
    void setModelParams(double satCurrent, double emission, double breakdown, double resistance);

    // Forward critical voltage; setting it derives the saturation current.
    void setThreshold(double volts);
    double getThreshold() const { return threshold; }
    void setSatCur(double amperes);
    double getSatCur() const { return satCur; }
    void setEmCoef(double emission);
    double getEmCoef() const { return emCoef; }
    // Takes the magnitude; 0 disables breakdown.
    void setBrkDownV(double volts);
    double getBrkDownV() const { return brkDownV; }
    // Stored for the owner's overload warnings; the element never reads it.
    void setMaxCur(double amperes);
    double getMaxCur() const { return maxCur; }

    // The owner's family ("diode" or "zener"); the element never reads it.
    void setModelType(const std::string& type) { modelType = type; }

    // True when the last Newton step found the junction settled (and after
    // stamp). Read by owners to act only on settled steps.
    bool isConverged() const { return converged; }

    // Recomputes the derived values and raises `changed`.
    void updateValues();

    // Fills `out` from Is, N and BV; false when any derived value would not
    // be finite (Is not above 0, N below 0.01, BV negative, Is of 5 mA or
    // more with a breakdown voltage, ...).
    static bool derive(double satCurrent, double emission, double breakdown, Derived& out);

    // Fills the model tables: the built-in entries, then the device-model
    // file "data" in `folder`. Called once at program start.
    static void loadModels(const std::string& folder) { DiodeModels::load(folder); }

protected:
    // Sets the parameters when they give a usable junction; false (nothing
    // changed) otherwise.
    bool setParams(double satCurrent, double emission, double breakdown);

    bool converged = true;
    const double vt = kVt;
    double satCur = 0;  // Is, A
    double emCoef = 0;  // N
    double vScaled = 0;
    double vScaledInv = 0;
    // The breakdown exponent uses the unscaled thermal voltage.
    const double brkSlope = 1 / kVt;
    double brkKnee = 0;
    double threshold = 0;
    double brkThreshold = 0;
    double brkDownV = 0;  // BV, V
    double maxCur = 1.0;  // A
    double lastVd = 0;    // junction voltage of the last step, after limiting
    double gMin = 0;
    std::string modelType;
    std::string model;
};
