/*
 * A meter that samples the current of every wire-meter element. Whenever the simulator's structure
 * version moves, takeSamples rebuilds its list of element and ring pairs, creating and announcing
 * a ring for any new element. Otherwise it pushes one sample per cached pair.
 */
#include "components/outputs/Ammeter.h"

#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"

Ammeter::Ammeter(std::string type, std::string id) : Meter(std::move(type), std::move(id)) {}

Ammeter::~Ammeter() = default;

namespace {

// The wire meters' resistor elements; their output pins ("-outnod") are
// elements too and are left out.
bool is_measured(const std::string& id)
{
    return id.find("Wire") != std::string::npos && id.find("outnod") == std::string::npos;
}

}  // namespace

bool Ammeter::sampling() const
{
    // Needs a simulator as well as the enabled current model.
    return m_sim && m_sim->isCurrentModelEnabled();
}

void Ammeter::takeSamples(std::uint64_t time)
{
    // The lists change only while no step runs.
    const std::uint64_t version = Simulator::structureVersion();
    // The first call and any change to the element list rebuild the cache; both paths push exactly
    // one sample per target.
    if (!m_targetsValid || version != m_targetsVersion) {
        m_targets.clear();
        for (eElement* element : m_sim->getElementList()) {
            const std::string& id = element->getId();
            if (!is_measured(id))
                continue;
            auto ring = m_rings.find(id);
            if (ring == m_rings.end()) {
                // newRing may throw here, before m_targetsValid is set.
                ring = m_rings.emplace(id, std::unique_ptr<MeterData>(newRing(id))).first;
                reportChange();
            }
            m_targets.emplace_back(element, ring->second.get());
            ring->second->ring.push(MeterSample{time, element->getCurrent()});
        }
        m_targetsVersion = version;
        m_targetsValid = true;
    } else {
        for (const auto& [element, ring] : m_targets)
            ring->ring.push(MeterSample{time, element->getCurrent()});
    }
}

ITEM_CLASS(Ammeter, "Ammeter")
