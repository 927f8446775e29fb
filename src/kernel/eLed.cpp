/*
 * Implements a piecewise-linear LED. voltChanged() picks the off or on state from the voltage
 * across it, sets the admittance, and stamps the threshold source only when the state switches,
 * marking that pass unsettled. Settled evaluations call updateCurrent(), which integrates the
 * forward current over simulated time. updateBrightness() turns that charge into a windowed
 * average and a brightness of 255 x sqrt(avg / maxCur), and getStateText() caches the brightness
 * as text.
 */
#include "kernel/eLed.h"

#include <cmath>
#include <limits>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "properties/refusal.h"

namespace {

// Brightness from a ratio; a huge ratio saturates instead of overflowing the
// conversion.
std::uint32_t brightness_of(double ratio)
{
    const double value = 255.0 * ratio;
    if (!(value > 0))
        return 0;
    // Saturates at the largest 32-bit value instead of overflowing the conversion.
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    return value >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

double volt_of(const ePin* pin)
{
    return pin ? pin->getVolt() : 0.0;
}

}  // namespace

eLed::eLed(const std::string& id) : eResistor(id)
{
    admit = kOffAdmit;
    current = 0;
}

void eLed::initialize()
{
    admit = kOffAdmit;
    current = 0;
    converged = true;
    lastTime = 0;
    brightness = 0;
    lastIsrc = 0;
    avgCurrent = 0;
    charge = 0;
    lastCurrent = 0;
    elapsed = 0;
    brightRatio = 0;
    voltage = 0;
}

void eLed::stamp()
{
    for (ePin* pin : m_pins) {
        if (!pin)
            continue;
        pin->createCurrent();
        if (eNode* node = pin->getNode())
            node->addNonLinear(this);
    }
    eResistor::stamp();
}

void eLed::voltChanged()
{
    ePin* anode = m_pins[0];
    ePin* cathode = m_pins[1];
    const double vd = volt_of(anode) - volt_of(cathode);
    voltage = vd;
    current = 0;

    const double vth = threshold.load();
    const double x = vd - vth;
    double g;
    double isrc;
    // The small negative tolerance keeps a diode sitting exactly at the threshold in the on state.
    if (x > -1e-12) {  // on
        g = 1 / seriesRes;
        // Companion of vth in series with R: I = g x (vd - vth). With vth 2.4 V and R 0.6 ohm, g
        // is about 1.667 S and isrc 4 A, so vd 2.46 V gives 0.1 A.
        isrc = vth * g;
        if (x > 0)
            current = x * g;
    } else {
        g = kOffAdmit;
        isrc = 0;
    }

    // Restamping only on a change avoids rebuilding the matrix on every pass.
    if (g != admit)
        setAdmit(g);

    // Only a change of source is stamped, so the nodes keep the last source while the state holds.
    if (isrc != lastIsrc) {  // the state switched
        converged = false;
        lastIsrc = isrc;
        if (Simulator* sim = Simulator::self())
            sim->setConverged(false);
        if (anode && anode->getNode())
            anode->getNode()->stampCurrent(anode, isrc);
        if (cathode && cathode->getNode())
            cathode->getNode()->stampCurrent(cathode, -isrc);
    } else {
        // Charge is integrated only on settled evaluations, never on a pass that just switched.
        updateCurrent();
        converged = true;
    }
}

void eLed::updateCurrent()
{
    Simulator* sim = Simulator::self();
    const std::uint64_t now = sim ? sim->getSimTime() : lastTime;
    // Without a Simulator, now equals lastTime and dt is 0.
    const std::uint64_t dt = now - lastTime;
    lastTime = now;
    elapsed += static_cast<double>(dt);
    // Rectangle rule: the current held since the last call times dt; reverse or zero current adds
    // no charge.
    if (lastCurrent > 0)
        charge += static_cast<double>(dt) * lastCurrent;
    lastCurrent = current;
}

void eLed::updateBrightness()
{
    Simulator* sim = Simulator::self();
    const int state = sim ? sim->simState() : Simulator::kStopped;
    if (state <= 1) {
        charge = 0;
        elapsed = 0;
        brightness = 0;
        return;
    }
    updateCurrent();

    const double maxCurrent = maxCur.load();
    // Paused with the start flag set, the brightness follows the instantaneous current instead of
    // an average.
    if (state == Simulator::kPaused && sim->getStartFlag()) {
        brightness = brightness_of(std::sqrt(current / maxCurrent));
        return;
    }
    const std::uint64_t halfStep = sim->getReactiveStep() / 2;
    // For example, 6 A·ps over 600 ps averages 0.01 A; with maxCur 0.03 A that is sqrt(1/3) x 255,
    // giving 147.
    if (elapsed > static_cast<double>(halfStep)) {
        avgCurrent = charge / elapsed;
        brightRatio = std::sqrt(avgCurrent / maxCurrent);
        charge = 0;
        elapsed = 0;
        brightness = brightness_of(brightRatio);
    }
}

std::string eLed::getStateText()
{
    // Sampled at every output: the text is made again only when the
    // brightness changed.
    if (m_text.empty() || brightness != m_textBrightness) {
        m_textBrightness = brightness;
        m_text = std::to_string(brightness);
    }
    return m_text;
}

void eLed::setRes(double resistance)
{
    SimPause pause;
    // A zero resistance would make the on-state admittance infinite, so it becomes 0.1 ohm.
    seriesRes = resistance == 0 ? 0.1 : resistance;
    // Re-evaluated at once, while the pause still holds, so the new admittance is stamped.
    voltChanged();
}

void eLed::setThreshold(double volts)
{
    threshold.store(volts);
    changed = true;
}

bool eLed::setMaxCur(double amperes)
{
    // A refused value leaves maxCur as it was.
    if (!accept_above(getId(), "MaxCurrent", amperes, 0))
        return false;
    maxCur.store(amperes);
    changed = true;
    return true;
}
