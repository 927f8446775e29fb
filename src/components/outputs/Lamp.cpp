/*
 * A lamp that is a resistor electrically and a brightness visually. voltChanged records the
 * current magnitude, and updateCurrent integrates the held current over simulated time. After more
 * than half a reactive step, updateStep closes a window and turns the average over the rated
 * current into brightness and overload flags. getStateText caches the brightness text.
 */
#include "components/outputs/Lamp.h"

#include <cmath>
#include <limits>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// 25 + trunc(255 x sqrt(ratio)); a huge ratio saturates instead of
// overflowing the conversion.
std::int64_t lit_brightness(double ratio)
{
    const double value = 255.0 * std::sqrt(ratio);
    // Catches a zero ratio and NaN, both of which leave the lamp dark.
    if (!(value > 0))
        return Lamp::kDark;
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Example: ratio 1 gives 255, so 280; ratio 0.25 gives 127.5, truncated to 127, so 152.
    return Lamp::kDark + (value >= kMax ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int64_t>(value));
}

}  // namespace

Lamp::Lamp(std::string type, std::string id) : Comp2Pin(std::move(type), id), eResistor(id)
{
    setRes(5);
    m_pins[0] = m_pin[0];
    m_pins[1] = m_pin[1];
    joinUpdateList();

    addPropGroup(
        {"Main",
         {new doubleProp<Lamp>("Resistance", "Resistance", "Ω", this, &Lamp::getRes, &Lamp::setResSafe, 0, "double"),
          new doubleProp<Lamp>("MaxCurrent", "Max Current", "A", this, &Lamp::getMaxCurrent, &Lamp::setMaxCurrent, 0,
                               "double")},
         0});
}

Lamp::~Lamp() = default;

bool Lamp::setMaxCurrent(double amperes)
{
    // Zero or less is refused, so the divisions in updateStep never see it.
    if (!accept_above(Component::getId(), "MaxCurrent", amperes, 0))
        return false;
    m_maxCurrent.store(amperes);
    return true;
}

void Lamp::initialize()
{
    warning = false;
    crashed = false;
    m_lastTime = 0;
    m_brightness = kDark;
    m_presentCurrent = 0;
    m_lastAverage = 0;
    m_weightedSum = 0;
    m_heldCurrent = 0;
    m_windowTime = 0;
}

void Lamp::stamp()
{
    for (ePin* pin : m_pins)
        pin->watchNode(this, true);
    eResistor::stamp();
}

void Lamp::voltChanged()
{
    // Example: 2 V across 5 Ω (admittance 0.2 S) gives 0.4 A.
    m_presentCurrent = std::fabs(m_pins[0]->getVolt() - m_pins[1]->getVolt()) * admit;
    updateCurrent();
}

void Lamp::updateCurrent()
{
    Simulator* sim = Simulator::self();
    const std::uint64_t now = sim ? sim->getSimTime() : m_lastTime;
    const double dt = static_cast<double>(now - m_lastTime);
    m_lastTime = now;
    m_windowTime += dt;
    if (m_heldCurrent > 0)
        m_weightedSum += dt * m_heldCurrent;
    // The new current counts from now until the next call.
    m_heldCurrent = m_presentCurrent;
}

void Lamp::updateStep()
{
    Simulator* sim = Simulator::self();
    const double maxCurrent = m_maxCurrent.load();
    double ratio = m_lastAverage / maxCurrent;
    // Outside a run the window restarts and the lamp goes dark, but the flags still follow the
    // last window's average.
    if (!sim || sim->simState() < Simulator::kStarting) {
        m_weightedSum = 0;
        m_windowTime = 0;
        m_brightness = kDark;
    } else {
        updateCurrent();
        const double half = static_cast<double>(sim->getReactiveStep() >> 1);
        if (m_windowTime > half) {
            // Example: 0.1 A held for 600 ps of a 1000 ps reactive step gives sum 60 and average
            // 0.1 A; at 0.2 A rated that is ratio 0.5 and brightness 205.
            m_lastAverage = m_weightedSum / m_windowTime;
            ratio = m_lastAverage / maxCurrent;
            m_weightedSum = 0;
            m_windowTime = 0;
            m_brightness = lit_brightness(ratio);
        }
    }
    // Example: 0.35 A over 0.2 A rated is 1.75, a warning but no crash.
    warning = ratio > 1.5;
    crashed = ratio > 2.0;
}

std::string Lamp::getStateText()
{
    if (m_brightness != m_textBrightness) {
        m_textBrightness = m_brightness;
        m_text = std::to_string(m_brightness);
    }
    return m_text;
}

ITEM_CLASS(Lamp, "Lamp")
