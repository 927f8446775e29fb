/*
 * Records node voltages for a meter. Each voltMes value adds a named ring, and each sample writes
 * into that ring the voltage of the node holding a pin whose id matches the ring's key. The
 * node-to-ring pairs are cached in m_targets and rebuilt only when a ring is added or the
 * simulator's structure version moves on.
 */
#include "components/outputs/Probe.h"

#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "properties/propertyAdapters.h"

Probe::Probe(std::string type, std::string id) : Meter(std::move(type), std::move(id))
{
    addPropGroup(
        {"Main",
         {new stringProp<Probe>("voltMes", "voltMes", "V", this, &Probe::getVoltMes, &Probe::setVoltMes, 0, "string")},
         0});
}

Probe::~Probe() = default;

std::string Probe::getVoltMes()
{
    std::lock_guard<std::mutex> lock(m_meterMutex);
    return m_voltMes;
}

void Probe::setVoltMes(std::string pinId)
{
    const std::string name = getMeterId() + "-" + pinId;
    std::lock_guard<std::mutex> lock(m_meterMutex);
    // A repeated name returns early, leaving voltMes and the rings untouched and reporting no
    // change.
    if (m_rings.count(name))
        return;
    m_voltMes = std::move(pinId);
    std::unique_ptr<MeterData> ring(newRing(name));
    m_rings.emplace(name, std::move(ring));
    // Forces the next takeSamples to rebuild its target list, so the new ring gets samples.
    m_targetsValid = false;
    reportChange();
}

void Probe::takeSamples(std::uint64_t time)
{
    // The node and pin lists change only while no step runs.
    const std::uint64_t version = Simulator::structureVersion();
    if (!m_targetsValid || version != m_targetsVersion) {
        m_targets.clear();
        for (eNode* node : m_sim->getNodeList()) {
            // Only the nodes built from the circuit's wires at the start.
            if (node->getId().find("eNodeSim") == std::string::npos)
                continue;
            for (ePin* pin : node->getPins()) {
                auto ring = m_rings.find(pin->getId());
                if (ring != m_rings.end())
                    m_targets.emplace_back(node, ring->second.get());
            }
        }
        m_targetsVersion = version;
        m_targetsValid = true;
    }
    for (const auto& [node, ring] : m_targets)
        ring->ring.push(MeterSample{time, node->getVolt()});
}

ITEM_CLASS(Probe, "Probe")
