#include "server/ResultPump.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>

#include "kernel/Simulator.h"
#include "utils/utils.h"

bool is_wire_id(const std::string& id)
{
    return starts_with(id, "Wire");
}

namespace {

bool same_sample(const MeterSample& a, const MeterSample& b)
{
    // Bitwise, so that a NaN sample equals itself.
    return a.time == b.time && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

bool same_sample(const StatusSample& a, const StatusSample& b)
{
    return a.time == b.time && a.text == b.text;
}

// The entries a ring gained since the reader's last call, oldest first.
//
// A writer that went round the ring a whole number of times since then
// leaves the write index where the reader's cursor is, which reads as
// "nothing new". Sample times only grow within a run, so a newest entry that
// differs from the one handed out last tells that case apart: the reader
// then gets what the ring still holds, newest last.
template <class Sample, class Position>
std::vector<Sample> read_new(const SampleRing<Sample>& ring, Position& position)
{
    std::vector<Sample> samples = ring.readSince(position.cursor);
    if (samples.empty() && ring.isFull()) {
        Sample newest;
        if (ring.latest(newest) && (!position.sentAny || !same_sample(newest, position.last))) {
            // Everything but the slot the next write takes: the oldest entry.
            std::uint64_t from = (ring.writeIndex() + 1) % ring.capacity();
            samples = ring.readSince(from);
            if (samples.empty())
                samples.push_back(newest);  // a ring of one entry
        }
    }
    if (!samples.empty()) {
        position.last = samples.back();
        position.sentAny = true;
    }
    return samples;
}

// The newest entry of a ring, when it gained any since the reader's last
// call (the same test as read_new), without copying the entries before it:
// wire meters and indicators stream only their newest entry, and this runs
// under the output lock.
template <class Sample, class Position>
bool read_newest(const SampleRing<Sample>& ring, Position& position, Sample& newest)
{
    const std::uint64_t write = ring.writeIndex();
    const bool moved = write != position.cursor;
    if (!moved && !ring.isFull())
        return false;  // nothing new, or an empty ring
    if (!ring.latest(newest))
        return false;
    if (!moved && position.sentAny && same_sample(newest, position.last))
        return false;
    position.cursor = write;
    position.last = newest;
    position.sentAny = true;
    return true;
}

nlohmann::json pair(const MeterSample& sample)
{
    return nlohmann::json::array({sample.time, sample.value});
}

}  // namespace

ResultCollector::Pass ResultCollector::collect(const SimSnapshot& snapshot)
{
    Pass pass;
    if (snapshot.meters) {
        for (const MeterData* record : *snapshot.meters) {
            if (!record)
                continue;
            Position<MeterSample>& position = m_meterPositions[record];
            std::vector<MeterSample> samples;
            MeterSample newest;
            if (!is_wire_id(record->name))
                samples = read_new(record->ring, position);
            else if (read_newest(record->ring, position, newest))
                samples.push_back(newest);
            if (samples.empty())
                continue;
            pass.meters.push_back(MeterRecord{record->name, std::move(samples)});
        }
    }
    if (snapshot.statuses) {
        if (snapshot.statuses.get() != m_lastStatuses) {
            // Records leave the list when their element goes: forget their
            // positions.
            m_lastStatuses = snapshot.statuses.get();
            std::unordered_map<const ElementStatus*, Position<StatusSample>> kept;
            for (const ElementStatus* record : *snapshot.statuses) {
                auto found = m_statusPositions.find(record);
                if (found != m_statusPositions.end())
                    kept.insert(*found);
            }
            m_statusPositions.swap(kept);
        }
        for (const ElementStatus* record : *snapshot.statuses) {
            if (!record)
                continue;
            Position<StatusSample>& position = m_statusPositions[record];
            if (position.serial != record->serial) {
                // A new record where a freed one was.
                position = Position<StatusSample>{};
                position.serial = record->serial;
            }
            StatusSample newest;
            if (!read_newest(record->ring, position, newest))
                continue;
            pass.statuses.push_back(StatusRecord{record->name, std::move(newest)});
        }
    }
    return pass;
}

nlohmann::json ResultCollector::toJson(const Pass& pass)
{
    nlohmann::json result;
    for (const MeterRecord& record : pass.meters) {
        if (is_wire_id(record.id)) {
            result[record.id] = pair(record.samples.back());
        } else {
            nlohmann::json pairs = nlohmann::json::array();
            for (const MeterSample& sample : record.samples)
                pairs.push_back(pair(sample));
            result[record.id] = std::move(pairs);
        }
    }
    for (const StatusRecord& record : pass.statuses)
        result[record.id] = nlohmann::json::array({record.newest.time, record.newest.text});
    return result;
}

ResultPump::ResultPump(Simulator& simulator, std::shared_ptr<HostConnection> connection)
    : m_simulator(simulator), m_connection(std::move(connection)), m_thread([this] { push_simulation_results(); })
{
}

ResultPump::~ResultPump()
{
    stop();
}

void ResultPump::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ResultPump::running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_stopping && !m_ended;
}

void ResultPump::push_simulation_results()
{
    const auto period = std::chrono::milliseconds(kPeriodMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        lock.unlock();
        const bool ok = pass();
        lock.lock();
        if (!ok)
            break;
        // The period is 20 ms plus the time of a pass; a stop cuts the wait short.
        m_wake.wait_for(lock, period, [this] { return m_stopping; });
    }
    m_ended = true;
}

bool ResultPump::pass()
{
    try {
        ResultCollector::Pass copied;
        {
            std::lock_guard<std::mutex> output(m_simulator.getOutputMutex());
            copied = m_collector.collect(m_simulator.getSnapshot());
        }
        if (copied.empty())
            return true;
        const std::string text = ResultCollector::toJson(copied).dump();
        // A stop that came while the frame was built wins: nothing more goes out.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return true;
        }
        if (!m_connection) {
            std::cerr << "Error: no host connection" << std::endl;
            return false;
        }
        std::string reason;
        switch (m_connection->sendStreamText(text, &reason)) {
        case HostConnection::StreamSend::Sent:
            return true;
        case HostConnection::StreamSend::Skipped:
            if (!m_reportedSkipping) {
                m_reportedSkipping = true;
                std::cerr << "Result stream: the host is not reading; frames are skipped until it reads again"
                          << std::endl;
            }
            return true;
        case HostConnection::StreamSend::Failed:
            break;
        }
        std::cerr << "Error: " << reason << std::endl;
        return false;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
        return false;
    }
}
