/*
 * Models a bipolar transistor as a non-linear element. Two internal two-pin junctions place pins
 * between base and emitter and between base and collector. Each non-linear pass linearises the
 * Ebers-Moll currents around the limited junction voltages and stamps admittances and companion
 * currents on all of them. The setters change parameters under a SimPause and set `changed`, so
 * the next voltChanged() stamps again.
 */
#include "kernel/eBJT.h"

#include <algorithm>
#include <cmath>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "kernel/junctionLimit.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

eNode* nodeOf(ePin* pin)
{
    return pin ? pin->getNode() : nullptr;
}

double voltOf(ePin* pin)
{
    return pin ? pin->getVolt() : 0;
}

void placePin(ePin* pin, eNode* node, eNode* farNode)
{
    pin->setNode(node);
    pin->setOtherNode(farNode);
}

void stampAdmit(ePin* pin, double value)
{
    if (eNode* node = nodeOf(pin))
        node->stampAdmit(pin, value);
}

void stampCurrent(ePin* pin, double value)
{
    if (eNode* node = nodeOf(pin))
        node->stampCurrent(pin, value);
}

}  // namespace

// The pin slots are read by stamp() as collector (0), emitter (1) and base (2).
eBJT::eBJT(const std::string& id) : eElement(id), beJunction(id + "BEjunct"), bcJunction(id + "BCjunct")
{
    m_pins.resize(3, nullptr);
    beJunction.setNumEpins(2);
    bcJunction.setNumEpins(2);
    bePin0 = beJunction.getEpin(0);
    bePin1 = beJunction.getEpin(1);
    bcPin0 = bcJunction.getEpin(0);
    bcPin1 = bcJunction.getEpin(1);
}

eBJT::~eBJT() = default;

void eBJT::setPnp(bool value)
{
    SimPause pause;
    pnp = value;
    changed = true;
}

void eBJT::setGain(double value)
{
    // alphaF = gain / (1 + gain) must stay a positive finite number.
    if (!(value > 0) || !std::isfinite(value))
        return;
    SimPause pause;
    gain = value;
    // For example, a gain of 100 gives alphaF of about 0.990.
    alphaF = value / (1 + value);
    changed = true;
}

void eBJT::setThreshold(double volts)
{
    if (!(volts > 0) || !std::isfinite(volts))
        return;
    // Raising the threshold makes the saturation current exponentially smaller.
    const double is = vt / (kSqrt2 * std::exp(volts / vt));
    // A threshold so high that Is underflows would give 0 x inf currents.
    if (!(is > 0) || !std::isfinite(is))
        return;
    SimPause pause;
    threshold = volts;
    satCur = is;
    changed = true;
}

void eBJT::stamp()
{
    collectorPin = m_pins[0];
    emitterPin = m_pins[1];
    ePin* basePin = m_pins[2];
    // The flag and the zeroed history make the first voltChanged() stamp whatever the voltages
    // are.
    changed = true;
    nlStep = 0;
    baseCurrent = 0;
    lastVbe = 0;
    lastVbc = 0;

    eNode* nC = nodeOf(collectorPin);
    eNode* nE = nodeOf(emitterPin);
    eNode* nB = nodeOf(basePin);
    for (eNode* node : {nC, nE, nB})
        if (node)
            node->addNonLinear(this);

    // Each junction pin sits on one node with the other node as its far end.
    placePin(bePin0, nB, nE);
    placePin(bePin1, nE, nB);
    placePin(bcPin0, nB, nC);
    placePin(bcPin1, nC, nB);
    if (collectorPin)
        collectorPin->setOtherNode(nE);
    if (emitterPin)
        emitterPin->setOtherNode(nC);

    for (ePin* pin : {basePin, collectorPin, emitterPin})
        if (pin)
            pin->createCurrent();
}

void eBJT::voltChanged()
{
    ePin* basePin = m_pins[2];
    const double vB = voltOf(basePin);
    double vbc = vB - voltOf(m_pins[0]);
    double vbe = vB - voltOf(m_pins[1]);

    // A stamp is skipped when nothing changed and both junction voltages moved less than 10 mV;
    // nlStep is then reset.
    if (!takeChanged() && std::fabs(vbc - lastVbc) < 0.01 && std::fabs(vbe - lastVbe) < 0.01) {
        nlStep = 0;
        return;
    }

    // This call is what makes the settle loop run another non-linear pass.
    if (Simulator* sim = Simulator::self())
        sim->setConverged(false);
    nlStep += 0.1;
    const double is = satCur;
    // gMin grows by a factor of e^0.1 with each pass and is capped at 0.1. After one pass it is
    // 0.01 · Is · 1.105.
    const double gMin = std::min(0.1, 0.01 * is * std::exp(nlStep));

    // For PNP the voltages are negated, so the limiting and the exponentials work in NPN terms.
    const double s = pnp ? -1.0 : 1.0;
    vbc *= s;
    limit_junction_voltage(vbc, s * lastVbc, vt, threshold);
    vbc *= s;
    lastVbc = vbc;
    vbe *= s;
    limit_junction_voltage(vbe, s * lastVbe, vt, threshold);
    vbe *= s;
    lastVbe = vbe;

    const double ebc = std::exp(s * vbc / vt);
    const double ebe = std::exp(s * vbe / vt);
    const double gee = is * ebe / vt;
    const double gcc = is * ebc / vt;
    const double a = -(gee / alphaF + gMin);
    const double b = -(gcc / alphaR + gMin);

    // Terminal currents, flowing into each terminal.
    const double ie = s * is * ((ebc - 1) - (ebe - 1) / alphaF);
    const double ic = s * is * ((ebe - 1) - (ebc - 1) / alphaR);
    // The base current follows from the three terminal currents summing to zero.
    baseCurrent = -(ie + ic);

    stampAdmit(bcPin0, -gcc - b);
    stampAdmit(bcPin1, -gee - b);
    stampAdmit(bePin0, -a - gee);
    stampAdmit(bePin1, -a - gcc);
    stampAdmit(collectorPin, gee);
    stampAdmit(emitterPin, gcc);

    // Each companion current is the linearised terminal current less its conductance-times-voltage
    // terms, so the solved voltages match the exponential model at this point.
    stampCurrent(basePin, -baseCurrent - (gcc + b) * vbc - (gee + a) * vbe);
    stampCurrent(collectorPin, b * vbc + gee * vbe - ic);
    stampCurrent(emitterPin, gcc * vbc + a * vbe - ie);
}
