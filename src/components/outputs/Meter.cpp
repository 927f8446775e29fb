/*
 * Implements the meter cadence and ring bookkeeping. sample and nextDuePoint work on m_count and
 * m_countedTo under the meter's lock, catching up the output points the Simulator skipped so that
 * the count matches a call at every point. The setters and getCtr work on the same pair from the
 * host thread. getData and appendRecords hand out the rings in m_rings, which subclasses fill
 * through takeSamples and newRing.
 */
#include "components/outputs/Meter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Meter::Meter(std::string type, std::string id)
    : Component(std::move(type), id), m_sim(Simulator::self()), m_meterId(id), m_countedTo(outputPoints())
{
    addPropGroup({"Main",
                  {new intProp<Meter>("Speed", "Speed", " ", this, &Meter::getSpeed, &Meter::setSpeed, 2, "uint"),
                   new intProp<Meter>("Ctr", "Ctr", " ", this, &Meter::getCtr, &Meter::setCtr, 2, "uint"),
                   new intProp<Meter>("Vcrit", "Vcrit", " ", this, &Meter::getVcrit, &Meter::setVcrit, 2, "uint")},
                  2});
    // Without a Simulator, the meter is not registered and outputPoints stays 0.
    if (m_sim)
        m_sim->addMeter(this);
}

// SimMeter's destructor takes the meter out of the meter list.
Meter::~Meter() = default;

std::uint64_t Meter::outputPoints() const
{
    return m_sim ? m_sim->outputPoints() : 0;
}

void Meter::sample(std::uint64_t time)
{
    if (!sampling())
        return;
    std::lock_guard<std::mutex> lock(m_meterMutex);
    // The Simulator passed the meter by at the points before this one; a
    // call by hand between output points counts as one call more.
    const std::uint64_t point = outputPoints();
    // For example, with divisor 3, count 1 and countedTo 10, a call at point 12 adds point 11 to
    // make 2, then 3 for this call. That reaches the divisor, so samples are taken and the count
    // goes back to 1.
    if (point > m_countedTo + 1)
        m_count += static_cast<std::int64_t>(point - 1 - m_countedTo);
    ++m_count;
    m_countedTo = std::max(m_countedTo, point);
    if (m_count < m_divisor.load())
        return;
    takeSamples(time);
    m_count = 1;
}

std::uint64_t Meter::nextDuePoint()
{
    if (!sampling())
        return kNeverDue;
    std::lock_guard<std::mutex> lock(m_meterMutex);
    // A call at point p > m_countedTo brings the count to
    // m_count + (p - m_countedTo); samples are due once that reaches the
    // divisor.
    const std::int64_t calls = std::max<std::int64_t>(1, m_divisor.load() - m_count);
    return m_countedTo + static_cast<std::uint64_t>(calls);
}

void Meter::setSpeed(int divisor)
{
    m_divisor = divisor;
    reportChange();
}

int Meter::getCtr() const
{
    std::lock_guard<std::mutex> lock(m_meterMutex);
    std::int64_t count = m_count;
    const std::uint64_t point = outputPoints();
    // Passed points are added only while sampling, as sample would count them; m_count itself
    // stays unchanged.
    if (sampling() && point > m_countedTo)
        count += static_cast<std::int64_t>(point - m_countedTo);
    return static_cast<int>(
        std::clamp<std::int64_t>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Meter::setCtr(int counter)
{
    {
        std::lock_guard<std::mutex> lock(m_meterMutex);
        m_count = counter;
        // max keeps the counted-to point from ever moving backwards.
        m_countedTo = std::max(m_countedTo, outputPoints());
    }
    reportChange();
}

void Meter::reportChange() const
{
    if (m_sim)
        m_sim->meterChanged();
}

MeterDataMap Meter::getData()
{
    std::lock_guard<std::mutex> lock(m_meterMutex);
    MeterDataMap copy;
    for (const auto& [name, ring] : m_rings)
        copy.emplace(name, ring.get());
    return copy;
}

void Meter::appendRecords(std::vector<MeterData*>& records)
{
    std::lock_guard<std::mutex> lock(m_meterMutex);
    for (const auto& entry : m_rings)
        records.push_back(entry.second.get());
}

MeterData* Meter::newRing(const std::string& name) const
{
    const int capacity = m_capacity.load();
    // The capacity is read once, so the check and the new ring use the same value even if setVcrit
    // runs in between.
    if (capacity < 1)
        throw std::invalid_argument("data capacity must be > 0");
    return new MeterData(name, static_cast<std::uint64_t>(capacity));
}
