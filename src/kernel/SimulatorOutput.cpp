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
    auto record = m_statusList.insert(m_statusList.end(), std::make_shared<ElementStatus>(element->getId()));
    place->second.records.push_back(record);
    id.records.push_back(record->get());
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
        records.records.erase(std::find(records.records.begin(), records.records.end(), record->get()));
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
    return {m_statusList.begin(), m_statusList.end()};
}

void Simulator::sampleOutputElements(std::uint64_t time)
{
    for (const OutputEntry& entry : m_outputElements) {
        for (ElementStatus* record : entry.id->records)
            record->ring.push(StatusSample{time, entry.element->getStateText()});
    }
}

void Simulator::meterChanged()
{
    m_meterScheduleStale.store(true, std::memory_order_release);
    m_meterRecordsStale.store(true, std::memory_order_release);
}

namespace {

// Heap order: true when `a` comes after `b`.
struct DueLater
{
    template <class Due>
    bool operator()(const Due& a, const Due& b) const
    {
        return a.point != b.point ? a.point > b.point : a.order > b.order;
    }
};

// Puts the top of a heap ordered by DueLater, whose point moved on, back in
// its place. A meter due at every point stays on top after two comparisons.
template <class Due>
void sift_down_top(std::vector<Due>& heap)
{
    const DueLater later;
    std::size_t at = 0;
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= heap.size())
            return;
        if (child + 1 < heap.size() && later(heap[child], heap[child + 1]))
            ++child;
        if (!later(heap[at], heap[child]))
            return;
        std::swap(heap[at], heap[child]);
        at = child;
    }
}

// Takes a raised flag down; true when it was raised. A flag that is down,
// as it is at nearly every output point, costs a plain read.
bool take(std::atomic<bool>& flag)
{
    return flag.load(std::memory_order_relaxed) && flag.exchange(false, std::memory_order_acq_rel);
}

}  // namespace

void Simulator::sampleMeters(std::uint64_t time)
{
    const std::uint64_t point = m_outputPoints.load(std::memory_order_relaxed) + 1;
    m_outputPoints.store(point, std::memory_order_release);
    if (take(m_meterScheduleStale)) {
        m_meterSchedule.clear();
        for (std::size_t i = 0; i < m_meterList.size(); ++i)
            m_meterSchedule.push_back(MeterDue{std::max(point, m_meterList[i]->nextDuePoint()), i, m_meterList[i]});
        std::make_heap(m_meterSchedule.begin(), m_meterSchedule.end(), DueLater{});
    }
    // A meter that throws keeps its point (it is moved on only after it
    // sampled), so it is due again at the next output point.
    while (!m_meterSchedule.empty() && m_meterSchedule.front().point <= point) {
        MeterDue& due = m_meterSchedule.front();
        due.meter->sample(time);
        due.point = std::max(point + 1, due.meter->nextDuePoint());
        sift_down_top(m_meterSchedule);
    }
}

void Simulator::gatherMeterRecords()
{
    m_meterRecords.clear();
    for (SimMeter* meter : m_meterList)
        meter->appendRecords(m_meterRecords);
}

void Simulator::publishChangedLists()
{
    // The meters' records change rarely (a ring for a new name): they are
    // gathered again only when a meter said so.
    const bool meters = take(m_meterRecordsStale);
    if (meters)
        gatherMeterRecords();
    if (m_statusesChanged || (meters && (!m_publishedMeters || *m_publishedMeters != m_meterRecords)))
        publishGathered();
}

void Simulator::publishSnapshot()
{
    gatherMeterRecords();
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
        for (const std::shared_ptr<ElementStatus>& record : m_statusList) {
            view->records.push_back(record.get());
            view->owners.push_back(record);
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
