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
    // The meters' records rarely change during a run: the list is gathered
    // into a reused buffer and a new published list is made only when it
    // differs from the last one, so an output normally allocates nothing.
    m_meterRecords.clear();
    for (SimMeter* meter : m_meterList)
        meter->appendRecords(m_meterRecords);
    if (!m_publishedMeters || *m_publishedMeters != m_meterRecords)
        m_publishedMeters = std::make_shared<const std::vector<MeterData*>>(m_meterRecords);
    std::shared_ptr<const std::vector<ElementStatus*>> statuses = m_statusView;
    if (!statuses)
        statuses = std::make_shared<const std::vector<ElementStatus*>>();

    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    const int next = 1 - m_activeSnapshot;
    m_snapshots[next] = SimSnapshot{m_publishedMeters, std::move(statuses)};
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
