/*
 * Drives a hobby servo from the pulse width on its "Sig" input, which acts as the clock pin. The
 * supply counts as on while "V+" and "Gnd" read different input states. A rising clock edge starts
 * timing a pulse. The falling edge maps its width between MinPulse and MaxPulse onto a target
 * angle from 0 to 180 degrees. updateStep then turns the angle toward the target at 60 degrees per
 * "Speed" seconds. Times come from the simulator in picoseconds and are used here in whole
 * microseconds.
 */
#include "components/electromechanical/Servo.h"

#include <cmath>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

Servo::Servo(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    m_lastUpdate = nowUs();
    init({"IL01 V+", "IL03 Gnd", "IL05 Sig"});
    setClockPin(m_inPins[2]);

    joinUpdateList();

    addPropGroup(
        {"Main",
         {new doubleProp<Servo>("Speed", "Speed ", "_sec/60º", this, &Servo::getSpeed, &Servo::setSpeed, 0, "double"),
          new doubleProp<Servo>("MinPulse", "Min. Pulse Width", "_us", this, &Servo::getMinPulse, &Servo::setMinPulse,
                                0, "double"),
          new doubleProp<Servo>("MaxPulse", "Max. Pulse Width", "_us", this, &Servo::getMaxPulse, &Servo::setMaxPulse,
                                0, "double")},
         0},
        true);
    addPropGroup({"Electric", getInputProps(), 0}, true);
}

Servo::~Servo() = default;

std::uint64_t Servo::nowUs()
{
    Simulator* sim = Simulator::self();
    // Picoseconds divided by 10^6 give microseconds, with the remainder dropped.
    return sim ? sim->getSimTime() / 1000000 : 0;
}

bool Servo::setSpeed(double seconds)
{
    // Below 0 the shaft would move away from its target.
    if (!accept_finite(Component::getId(), "Speed", seconds)
        || !accept_at_least(Component::getId(), "Speed", seconds, 0))
        return false;
    m_speed = seconds;
    return true;
}

bool Servo::setMinPulse(double us)
{
    if (!accept_finite(Component::getId(), "MinPulse", us))
        return false;
    // A value not below the present maximum is ignored, yet the write still returns true;
    // setMaxPulse works the same way against the minimum, so the minimum always stays below the
    // maximum.
    if (us < m_maxPulse.load())
        m_minPulse = us;
    return true;
}

bool Servo::setMaxPulse(double us)
{
    if (!accept_finite(Component::getId(), "MaxPulse", us))
        return false;
    if (us > m_minPulse.load())
        m_maxPulse = us;
    return true;
}

void Servo::stamp()
{
    m_pulseStart = 0;
    m_target = 90;
    m_lastUpdate = nowUs();
    // The supply pins are watched only when all three pins are wired; otherwise only the base
    // stamp runs.
    if (m_inPins[0]->getNode() && m_inPins[1]->getNode() && m_inPins[2]->getNode()) {
        m_inPins[0]->watchNode(this, true);
        m_inPins[1]->watchNode(this, true);
    }
    LogicComponent::stamp();
}

void Servo::voltChanged()
{
    updateClock();
    // Equal supply states, both high or both low, count as no power, and the target goes back to
    // 90 degrees.
    if (m_inPins[0]->getInpState() == m_inPins[1]->getInpState()) {
        // Unpowered.
        m_pulseStart = 0;
        m_target = 90;
        return;
    }
    const std::uint64_t now = nowUs();
    if (m_clockState == clockRising) {
        m_pulseStart = now;
    } else if (m_clockState == clockFalling && m_pulseStart != 0) {
        const double width = static_cast<double>(now - m_pulseStart);
        const double minPulse = m_minPulse.load();
        // Example: with a 1000 to 2000 us range, a width of 1500 us gives 500 x 180 / 1000 = 90
        // degrees.
        const double target = (width - minPulse) * 180 / (m_maxPulse.load() - minPulse);
        m_target = target > 180 ? 180 : target < 0 ? 0 : target;
        m_pulseStart = 0;
    }
}

void Servo::updateStep()
{
    const std::uint64_t now = nowUs();
    if (m_target != m_angle) {
        const double elapsed = static_cast<double>(now - m_lastUpdate);
        // Example: at 0.1 s per 60 degrees, 1000 us allows 0.001 / 0.1 x 60 = 0.6 degrees. With
        // Speed at 0 the limit is infinite, so the angle jumps straight to the target.
        const double largest = elapsed / 1e6 / m_speed.load() * 60;
        const double distance = m_target - m_angle;
        if (std::abs(distance) > largest)
            m_angle += distance > 0 ? largest : -largest;
        else
            m_angle = m_target;
    }
    // This is updated on every step, even at rest, so a move never counts time spent idle.
    m_lastUpdate = now;
}

ITEM_CLASS(Servo, "Servo")
