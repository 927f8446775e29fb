#include "components/passive/ClockBase.h"

#include <algorithm>

#include "properties/propertyAdapters.h"

ClockBase::ClockBase(std::string type, std::string id) : FixedVolt(std::move(type), std::move(id))
{
    eElement::changed = true;
    addPropGroup(
        {"Hidden1",
         {new boolProp<ClockBase>("Running", "", "", this, &ClockBase::isRunning, &ClockBase::setRunning, 0, "bool")},
         1});
    handlePropName("Out", [this](const std::string& value) { return setRunningText(value); });
}

ClockBase::~ClockBase() = default;

std::uint64_t ClockBase::to_ps(double ps)
{
    if (!(ps > 0))
        return 0;
    if (ps >= 18446744073709551616.0)  // 2^64
        return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(ps);
}

bool ClockBase::storePeriod(double hertz)
{
    // A period that does not exist (f of 0 or below) is never converted.
    const bool positive = hertz > 0;
    if (positive)
        m_realPeriod = std::min(1e12 / hertz, kMaxPeriod);
    m_carryCleared = true;
    m_freq = hertz;
    return positive;
}

std::uint64_t ClockBase::takeCarry()
{
    if (m_carryCleared.exchange(false))
        m_carry = 0;
    // One read of the period: its integer part is derived from the same
    // value, so a host change between two reads cannot make the fraction
    // negative.
    const double real = m_realPeriod.load();
    const double d = real - static_cast<double>(to_ps(real)) + m_carry;
    const std::uint64_t whole = to_ps(d);
    m_carry = d - static_cast<double>(whole);
    return whole;
}

void ClockBase::setFreq(double hertz)
{
    storePeriod(hertz);
    m_running = (m_running || m_alwaysOn) && hertz > 0;
    eElement::changed = true;
}

void ClockBase::setRunning(bool on)
{
    m_running = on && getFreq() > 0;
    eElement::changed = true;
}

void ClockBase::setAlwaysOn(bool on)
{
    m_alwaysOn = on;
    if (!on)
        return;
    eElement::changed = true;
    m_running = getFreq() > 0;
}

bool ClockBase::setRunningText(const std::string& value)
{
    m_running = value == "true" && getFreq() > 0;
    eElement::changed = true;
    return true;
}

void ClockBase::setLinkedValue(double value, int)
{
    setFreq(value);
}

void ClockBase::stamp()
{
    setFreq(getFreq());  // raises the element's changed: the restart
}

void ClockBase::updateOutput()
{
    m_running = !m_running && getFreq() > 0;
    eElement::changed = true;
}
