#include "kernel/eDiode.h"

#include <algorithm>
#include <cmath>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "kernel/junctionLimit.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// The reverse current at -BV: the breakdown exponential is offset so that it
// passes this current at the breakdown voltage.
constexpr double kKneeCurrent = 0.005;

}  // namespace

eDiode::eDiode(const std::string& id) : eResistor(id), model("Diode Default")
{
    // Owners pick their model right after construction; until then (and for
    // an owner that never does) the element is a working default diode.
    const DiodeModel& defaults = DiodeModels::kDiodeDefault;
    setParams(1e-9 * defaults.satCurr_nA, defaults.emCoef, defaults.brkDown);
}

eDiode::~eDiode() = default;

bool eDiode::derive(double satCurrent, double emission, double breakdown, Derived& out)
{
    if (!(satCurrent > 0) || !(emission >= 0.01) || !(breakdown >= 0))
        return false;
    Derived d;
    d.vScaled = emission * kVt;
    d.vScaledInv = 1 / d.vScaled;
    d.threshold = d.vScaled * std::log(d.vScaled / (kSqrt2 * satCurrent));
    // The breakdown knee passes kKneeCurrent at -BV, which only a smaller
    // saturation current allows. Without breakdown there is no knee, and
    // any saturation current gives a junction.
    if (breakdown != 0) {
        if (!(satCurrent < kKneeCurrent))
            return false;
        d.brkKnee = breakdown - kVt * std::log(kKneeCurrent / satCurrent - 1);
    }
    d.brkThreshold = kVt * std::log(kVt / (kSqrt2 * satCurrent));
    d.gMin = 0.01 * satCurrent;
    const double values[] = {d.vScaled, d.vScaledInv, d.threshold, d.brkKnee, d.brkThreshold, d.gMin};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    if (d.vScaledInv <= 0 || d.gMin <= 0)
        return false;
    out = d;
    return true;
}

bool eDiode::setParams(double satCurrent, double emission, double breakdown)
{
    Derived d;
    if (!derive(satCurrent, emission, breakdown, d))
        return false;
    satCur = satCurrent;
    emCoef = emission;
    brkDownV = breakdown;
    updateValues();
    return true;
}

void eDiode::updateValues()
{
    Derived d;
    if (derive(satCur, emCoef, brkDownV, d)) {
        vScaled = d.vScaled;
        vScaledInv = d.vScaledInv;
        threshold = d.threshold;
        brkKnee = d.brkKnee;
        brkThreshold = d.brkThreshold;
        gMin = d.gMin;
    }
    changed = true;
}

void eDiode::stamp()
{
    converged = true;
    lastVd = 0;
    current = 0;
    admit = gMin;
    eResistor::stamp();
    for (ePin* pin : {m_pins[0], m_pins[1]}) {
        if (pin && pin->getNode())
            pin->getNode()->addNonLinear(this);
    }
    for (ePin* pin : {m_pins[0], m_pins[1]}) {
        if (pin)
            pin->createCurrent();
    }
}

void eDiode::voltChanged()
{
    ePin* anode = m_pins[0];
    ePin* cathode = m_pins[1];
    if (!anode || !cathode)
        return;
    double vd = anode->getVolt() - cathode->getVolt();

    if (!takeChanged() && std::fabs(vd - lastVd) < 0.01) {
        nlStep = 0;
        converged = true;
        return;
    }

    converged = false;
    if (Simulator* sim = Simulator::self())
        sim->setConverged(false);
    // A conductance floor that grows by about 1 % per unsettled pass helps
    // stubborn circuits settle.
    nlStep += 0.01;
    const double gStep = std::min(0.1, gMin * std::exp(nlStep));

    // Junction-voltage limiting: big jumps above the critical voltage are
    // taken logarithmically, so the exponential cannot run away.
    const bool limitedForward = limit_junction_voltage(vd, lastVd, vScaled, threshold);
    const bool breakdown = brkDownV != 0;
    if (!limitedForward && breakdown && vd < 0) {
        // The breakdown knee limited the same way, in the reversed voltage
        // beyond the knee.
        double u = -vd - brkKnee;
        limit_junction_voltage(u, -lastVd - brkKnee, vt, brkThreshold);
        vd = -(brkKnee + u);
    }

    lastVd = vd;
    const double e = std::exp(vd * vScaledInv);
    double g;
    double i;
    if (breakdown && vd < 0) {
        const double h = std::exp((-vd - brkKnee) * brkSlope);
        g = satCur * (e * vScaledInv + brkSlope * h) + gStep;
        i = satCur * (e - 1 - h);
    } else {
        g = satCur * vScaledInv * e + gStep;
        i = satCur * (e - 1);
    }
    admit = g;
    current = i;
    restamp();

    const double ieq = i - g * vd;
    if (eNode* node = anode->getNode())
        node->stampCurrent(anode, -ieq);
    if (eNode* node = cathode->getNode())
        node->stampCurrent(cathode, ieq);
}

void eDiode::setModel(const std::string& name)
{
    SimPause pause;
    model = name;
    if (name == "Custom")
        return;
    DiodeModel entry;
    if (DiodeModels::find(name, entry))
        applyModel(entry);
}

void eDiode::applyModel(const DiodeModel& entry)
{
    setModelParams(1e-9 * entry.satCurr_nA, entry.emCoef, entry.brkDown, entry.resist);
}

void eDiode::setModelParams(double satCurrent, double emission, double breakdown, double resistance)
{
    SimPause pause;
    Derived d;
    if (!std::isfinite(resistance) || !derive(satCurrent, emission, breakdown, d))
        return;
    satCur = satCurrent;
    emCoef = emission;
    brkDownV = breakdown;
    setResSafe(resistance);
    updateValues();
}

void eDiode::setThreshold(double volts)
{
    if (!(volts >= 0.01))
        return;
    SimPause pause;
    const double scaled = emCoef * vt;
    setParams(scaled / (kSqrt2 * std::exp(volts / scaled)), emCoef, brkDownV);
}

void eDiode::setSatCur(double amperes)
{
    if (!(amperes > 0))
        return;
    SimPause pause;
    setParams(amperes, emCoef, brkDownV);
}

void eDiode::setEmCoef(double emission)
{
    if (!(emission >= 0.01))
        return;
    SimPause pause;
    setParams(satCur, emission, brkDownV);
}

void eDiode::setBrkDownV(double volts)
{
    SimPause pause;
    setParams(satCur, emCoef, std::fabs(volts));
}

void eDiode::setMaxCur(double amperes)
{
    // The owner reads it in the step.
    SimPause pause;
    maxCur = amperes;
}
