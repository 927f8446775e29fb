#include "components/outputs/Meter.h"

#include <stdexcept>

#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

Meter::Meter(std::string type, std::string id) : Component(std::move(type), id), m_sim(Simulator::self()), m_meterId(id)
{
    addPropGroup({"Main",
                  {new intProp<Meter>("Speed", "Speed", " ", this, &Meter::getSpeed, &Meter::setSpeed, 2, "uint"),
                   new intProp<Meter>("Ctr", "Ctr", " ", this, &Meter::getCtr, &Meter::setCtr, 2, "uint"),
                   new intProp<Meter>("Vcrit", "Vcrit", " ", this, &Meter::getVcrit, &Meter::setVcrit, 2, "uint")},
                  2});
    if (m_sim)
        m_sim->addMeter(this);
}

// SimMeter's destructor takes the meter out of the meter list.
Meter::~Meter() = default;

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
    if (capacity < 1)
        throw std::invalid_argument("data capacity must be > 0");
    return new MeterData(name, static_cast<std::uint64_t>(capacity));
}
