/*
 * Models a MOSFET channel as the resistor base's conductance plus a correcting current source,
 * both recomputed whenever a watched node's voltage changes. stamp() resets the iteration state,
 * stamps the channel as fully on, and registers the element with the drain, source and gate nodes.
 * voltChanged() then picks the off or on conductance and stamps the excess-current correction into
 * drain and source. It marks the Simulator unconverged while that correction still moves.
 */
#include "kernel/eMosfet.h"

#include <algorithm>
#include <cmath>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"

namespace {

constexpr double kOffAdmit = 1e-9;  // S, the channel below threshold
constexpr double kMinRDSon = 1e-9;
constexpr double kMaxRDSon = 1000;

}  // namespace

eMosfet::eMosfet(const std::string& id) : eResistor(id)
{
    m_pins.resize(3, nullptr);
}

void eMosfet::setRDSon(double ohms)
{
    // NaN is dropped here because std::clamp would pass it through unchanged.
    if (std::isnan(ohms))
        return;
    SimPause pause;
    rdson = std::clamp(ohms, kMinRDSon, kMaxRDSon);
    changed = true;
}

void eMosfet::setThreshold(double volts)
{
    // The negated range test also rejects NaN, which fails both comparisons.
    if (!(volts >= 0.01 && volts < 10))
        return;
    SimPause pause;
    threshold = volts;
    changed = true;
    kRDSon = (10 - volts) * rdson;
    effThreshold = 0.75 * volts;
}

void eMosfet::setPChannel(bool value)
{
    SimPause pause;
    pChannel = value;
    changed = true;
}

void eMosfet::setDepletion(bool value)
{
    SimPause pause;
    depletion = value;
    changed = true;
}

void eMosfet::updateValues()
{
    kRDSon = (10 - threshold) * rdson;
    // With Vth 3 V, enhancement gives 2.25 V and depletion -3.75 V, so a depletion channel
    // conducts with its gate at source voltage; kRDSon is (10 - 3) x 1 = 7.
    effThreshold = depletion ? -threshold - 0.25 * threshold : threshold - 0.25 * threshold;
}

void eMosfet::stamp()
{
    ePin* drain = m_pins[0];
    ePin* source = m_pins[1];
    ePin* gate = m_pins[2];

    admit = 1 / rdson;
    nlStep = 0;
    overdrive = 0;
    lastIsrc = 0;
    updateValues();
    tolerance = 5e-6;

    // The run starts with the channel conducting; the first voltage change
    // of any node sets the real state.
    if (drain && source && drain->getNode() && source->getNode()) {
        eResistor::stamp();
        drain->createCurrent();
        source->createCurrent();
        drain->getNode()->addNonLinear(this);
        source->getNode()->addNonLinear(this);
    }
    if (gate && gate->getNode())
        gate->getNode()->addNonLinear(this);
}

void eMosfet::voltChanged()
{
    ePin* drain = m_pins[0];
    ePin* source = m_pins[1];
    ePin* gate = m_pins[2];
    if (!drain || !source)
        return;

    const double vS = source->getVolt();
    const double vD = drain->getVolt();
    // An unconnected gate reads as the source, giving vgs 0: off for enhancement, on for
    // depletion.
    const double vG = (gate && gate->getNode()) ? gate->getVolt() : vS;
    const double vds = vD - vS;
    const double vgs = vG - vS;

    double ov = pChannel ? -vgs - effThreshold : vgs - effThreshold;
    const double v = pChannel ? -vds : vds;

    double g;
    double isrc;
    if (!(ov > 0)) {
        g = kOffAdmit;
        isrc = 0;
        ov = 0;
    } else {
        g = 1 / rdson;
        const double m = std::min(ov, v);
        // Square law with a 1 % per volt slope; the channel passes the
        // smaller of this and the resistive current.
        const double iSat = (1 + v / 100) * (ov * m - m * m / 2) / kRDSon;
        const double iLin = g * v;
        // Example (Vth 3, RDSon 1, vgs 5, vds 10): ov 2.75, m 2.75, iSat = 1.1 x 3.78125 / 7 ≈
        // 0.594 A, iLin 10 A, so isrc ≈ 9.406 A cancels all but 0.594 A.
        isrc = iLin - std::min(iLin, iSat);
        if (pChannel)
            isrc = -isrc;
    }

    // The admittance is restamped only when the region switches, since g is constant within one
    // region.
    if (g != admit) {
        setAdmit(g);
        eResistor::stamp();
    }
    overdrive = ov;

    // Changes under the tolerance leave the stamp and do not reopen the iteration, which ends the
    // fixed-point loop.
    if (std::fabs(isrc - lastIsrc) < tolerance)
        return;
    if (Simulator* sim = Simulator::self())
        sim->setConverged(false);
    lastIsrc = isrc;
    if (eNode* node = drain->getNode())
        node->stampCurrent(drain, isrc);
    if (eNode* node = source->getNode())
        node->stampCurrent(source, -isrc);
}
