// Output sampling of the Simulator: status rings of the output elements and
// the snapshots handed to the host's result pump.

#include <algorithm>

#include "kernel/SimMeter.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"

namespace {

// A published record list that shares the ownership of its records: a
// record taken out of the Simulator's list stays alive while a snapshot
// still lists it.
struct StatusView
{
    std::vector<ElementStatus*> records;
    std::vector<std::shared_ptr<ElementStatus>> owners;
};

}  // namespace

void Simulator::addOutputElement(eElement* element)
{
    auto [place, added] = m_outputPlaces.try_emplace(element);
    IdRecords& id = m_recordsById[element->getId()];
    if (added) {
        place->second.entry = m_outputElements.insert(m_outputElements.end(), OutputEntry{element, &id});
        ++id.elements;
    }
    // Every registration gets a record of its own, even under the same id.
    auto record =
        m_statusList.insert(m_statusList.end(), StatusRecord{std::make_shared<ElementStatus>(element->getId())});
    place->second.records.push_back(record);
    id.records.push_back(record->status.get());
    m_statusesChanged = true;
}

void Simulator::removeOutputElement(eElement* element)
{
    auto place = m_outputPlaces.find(element);
    if (place == m_outputPlaces.end())
        return;
    auto id = m_recordsById.find(element->getId());
    IdRecords& records = id->second;
    for (auto record : place->second.records) {
        records.records.erase(std::find(records.records.begin(), records.records.end(), record->status.get()));
        m_statusList.erase(record);
    }
    m_outputElements.erase(place->second.entry);
    m_outputPlaces.erase(place);
    if (--records.elements == 0 && records.records.empty())
        m_recordsById.erase(id);
    m_statusesChanged = true;
}

std::vector<std::shared_ptr<ElementStatus>> Simulator::getStatusList() const
{
    std::vector<std::shared_ptr<ElementStatus>> list;
    list.reserve(m_statusList.size());
    for (const StatusRecord& record : m_statusList)
        list.push_back(record.status);
    return list;
}

void Simulator::sampleOutputElements(std::uint64_t time)
{
    for (const OutputEntry& entry : m_outputElements) {
        for (ElementStatus* record : entry.id->records)
            record->ring.push(StatusSample{time, entry.element->getStateText()});
    }
}

bool Simulator::gatherOutputLists()
{
    // The meters' records rarely change during a run: the list is gathered
    // into a reused buffer and compared with the published one.
    m_meterRecords.clear();
    for (SimMeter* meter : m_meterList)
        meter->appendRecords(m_meterRecords);
    return m_statusesChanged || !m_publishedMeters || *m_publishedMeters != m_meterRecords;
}

void Simulator::publishSnapshot()
{
    gatherOutputLists();
    publishGathered();
}

void Simulator::publishGathered()
{
    if (!m_publishedMeters || *m_publishedMeters != m_meterRecords)
        m_publishedMeters = std::make_shared<const std::vector<MeterData*>>(m_meterRecords);
    if (m_statusesChanged || !m_statusView) {
        auto view = std::make_shared<StatusView>();
        view->records.reserve(m_statusList.size());
        view->owners.reserve(m_statusList.size());
        for (const StatusRecord& record : m_statusList) {
            view->records.push_back(record.status.get());
            view->owners.push_back(record.status);
        }
        m_statusView = std::shared_ptr<const std::vector<ElementStatus*>>(view, &view->records);
        m_statusesChanged = false;
    }

    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    const int next = 1 - m_activeSnapshot;
    m_snapshots[next] = SimSnapshot{m_publishedMeters, m_statusView};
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
