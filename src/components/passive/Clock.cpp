/*
 * Runs the square-wave clock on the simulator's event queue. updateStep restarts the wave whenever
 * it takes changed, and each runEvent toggles the output and queues the next edge.
 */
#include "components/passive/Clock.h"

#include <algorithm>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Clock::Clock(std::string type, std::string id) : ClockBase(std::move(type), std::move(id))
{
    // The fixed voltage's "Main" (with "Small") goes; dropping what comes
    // back deletes its properties.
    removePropGroup("Main");
    addPropGroup(
        {"Main",
         {new doubleProp<Clock>("Voltage", "Voltage", "V", this, &FixedVolt::getVoltage, &FixedVolt::setVoltage, 0,
                                "double"),
          new doubleProp<Clock>("Freq", "Frequency", "Hz", this, &ClockBase::getFreq, &ClockBase::setFreq, 0, "double"),
          new boolProp<Clock>("Always_On", "Always On", "", this, &ClockBase::isAlwaysOn, &ClockBase::setAlwaysOn, 0,
                              "bool")},
         0});
}

Clock::~Clock() = default;

void Clock::updateStep()
{
    if (!eElement::takeChanged())
        return;
    Simulator* sim = Simulator::self();
    // Cancelling first keeps a restart from leaving a second chain of edges queued.
    if (sim)
        sim->cancelEvent(this);
    m_outPin->setOutState(false);
    m_outState = false;
    if (m_running && sim)
        sim->addEvent(std::max<std::uint64_t>(getPeriod() / 2, 1), this);
}

void Clock::runEvent()
{
    m_outState = !m_outState;
    m_outPin->setOutState(m_outState);
    const std::uint64_t carried = takeCarry();
    if (!m_running)
        return;
    if (Simulator* sim = Simulator::self())
        sim->addEvent(std::max<std::uint64_t>(getPeriod() / 2 + carried, 1), this);
}

ITEM_CLASS(Clock, "Clock")
