// Output sampling of the Simulator: status rings of the output elements and
// the snapshots handed to the host's result pump.

#include <algorithm>

#include "kernel/SimMeter.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"

void Simulator::addOutputElement(eElement* element)
{
    if (std::find(m_outputElements.begin(), m_outputElements.end(), element) == m_outputElements.end())
        m_outputElements.push_back(element);
    // Every registration gets a record of its own, even under the same id.
    m_statusList.push_back(std::make_unique<ElementStatus>(element->getId()));
    rebuildOutputMap();
}

void Simulator::removeOutputElement(eElement* element)
{
    const auto before = m_outputElements.size();
    m_outputElements.erase(std::remove(m_outputElements.begin(), m_outputElements.end(), element),
                           m_outputElements.end());
    if (m_outputElements.size() != before)
        rebuildOutputMap();
}

// Pairs each output element with the records named with its id, so sampling
// needs no search. Lists change only while no step runs.
void Simulator::rebuildOutputMap()
{
    m_outputMap.clear();
    for (eElement* element : m_outputElements) {
        std::vector<ElementStatus*> records;
        for (const auto& status : m_statusList) {
            if (status->name == element->getId())
                records.push_back(status.get());
        }
        m_outputMap.emplace_back(element, std::move(records));
    }
    auto view = std::make_shared<std::vector<ElementStatus*>>();
    view->reserve(m_statusList.size());
    for (const auto& status : m_statusList)
        view->push_back(status.get());
    m_statusView = std::move(view);
}

void Simulator::sampleOutputElements(std::uint64_t time)
{
    for (auto& [element, records] : m_outputMap) {
        for (ElementStatus* record : records)
            record->ring.push(StatusSample{time, element->getStateText()});
    }
}

void Simulator::publishSnapshot()
{
    auto meters = std::make_shared<std::vector<MeterData*>>();
    for (std::size_t i = 0; i < m_meterList.size(); ++i) {
        const MeterDataMap data = m_meterList[i]->getData();
        for (const auto& entry : data)
            meters->push_back(entry.second);
    }
    std::shared_ptr<const std::vector<ElementStatus*>> statuses = m_statusView;
    if (!statuses)
        statuses = std::make_shared<const std::vector<ElementStatus*>>();

    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    const int next = 1 - m_activeSnapshot;
    m_snapshots[next] = SimSnapshot{std::move(meters), std::move(statuses)};
    m_keptSnapshots.push_back(m_snapshots[m_activeSnapshot]);
    m_activeSnapshot = next;
    if (m_keptSnapshots.size() > 5)
        m_keptSnapshots.clear();
}

SimSnapshot Simulator::getSnapshot()
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    SimSnapshot snapshot = m_snapshots[m_activeSnapshot];
    if (!snapshot.meters)
        snapshot.meters = std::make_shared<const std::vector<MeterData*>>();
    if (!snapshot.statuses)
        snapshot.statuses = std::make_shared<const std::vector<ElementStatus*>>();
    return snapshot;
}

std::size_t Simulator::getKeptSnapshotCount()
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    return m_keptSnapshots.size();
}
