/*
 * Turns the clock pin's level into a clock state for a logic device: stamp seeds the remembered
 * level and watches the pin's node, and updateClock compares each new level with the remembered
 * one according to the trigger mode.
 */
#include "framework/eClockedDevice.h"

#include "framework/IoPin.h"
#include "kernel/Simulator.h"

eClockedDevice::eClockedDevice(const std::string& id) : eElement(id) {}

void eClockedDevice::stamp()
{
    if (m_clockPin) {
        m_lastClock = m_clockPin->isInverted();
        m_clockPin->watchNode(this, true);
    } else {
        m_lastClock = false;
    }
}

void eClockedDevice::setTriggerMode(int mode)
{
    Simulator::stopCurrentRun();
    m_triggerMode = mode;
    m_lastClock = false;
    if (mode == triggerNone)
        releaseClockPin();
}

void eClockedDevice::updateClock()
{
    if (!m_clockPin) {
        m_clockState = clockRising;
        return;
    }
    m_clockState = clockLow;
    const bool level = m_clockPin->getInpState();
    // Example in clock mode: remembered low then level high gives clockRising, high then high
    // clockHigh, high then low clockFalling, low then low clockLow; enable mode gives clockRising
    // on every high level.
    if (m_triggerMode == triggerEnable) {
        if (level)
            m_clockState = clockRising;
    } else if (m_triggerMode == triggerClock) {
        if (m_lastClock)
            m_clockState = level ? clockHigh : clockFalling;
        else if (level)
            m_clockState = clockRising;
    } else {
        m_clockState = clockRising;
    }
    m_lastClock = level;
}

bool eClockedDevice::getClockInverted() const
{
    return m_clockPin && m_clockPin->isInverted();
}

void eClockedDevice::setClockInverted(bool inverted)
{
    if (!m_clockPin)
        return;
    SimPause pause;
    m_clockPin->setInverted(inverted);
}

void eClockedDevice::releaseClockPin()
{
    if (m_clockPin)
        m_clockPin->removeConnector();
}
