#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A ring of timed samples with a fixed capacity: a write into a full ring
// drops the oldest sample. One thread writes (the step), others read under
// the ring's mutex, each keeping its own cursor (readSince).
//
// Storage grows as samples arrive, up to the capacity, so a large ring that
// receives few samples takes little memory; the indices behave exactly as if
// every slot existed from the start (slots never written read as Sample{}).
template <class Sample>
class SampleRing
{
public:
    explicit SampleRing(std::uint64_t capacity) : m_capacity(capacity)
    {
        if (capacity < 1)
            throw std::invalid_argument("data capacity must be > 0");
    }

    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    void push(Sample sample)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_write < m_entries.size())
            m_entries[static_cast<std::size_t>(m_write)] = std::move(sample);
        else
            m_entries.push_back(std::move(sample));  // filling: m_write == size
        const bool wasFull = m_full;
        m_write = (m_write + 1) % m_capacity;
        if (wasFull)
            m_read = (m_read + 1) % m_capacity;
        m_full = m_write == m_read;
    }

    // The samples written since `cursor` (a write index the reader got from
    // an earlier call, 0 at first), oldest first; moves the cursor to the
    // write index. A reader that fell a whole number of capacities behind
    // gets nothing; lost samples are not detected.
    std::vector<Sample> readSince(std::uint64_t& cursor) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Sample> result;
        if (cursor == m_write || (!m_full && m_write == m_read))
            return result;
        if (cursor < m_write) {
            result.reserve(static_cast<std::size_t>(m_write - cursor));
            for (std::uint64_t i = cursor; i < m_write; ++i)
                result.push_back(slot(i));
        } else {
            for (std::uint64_t i = cursor; i < m_capacity; ++i)
                result.push_back(slot(i));
            for (std::uint64_t i = 0; i < m_write; ++i)
                result.push_back(slot(i));
        }
        cursor = m_write;
        return result;
    }

    // The newest sample, if any.
    bool latest(Sample& out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_full && m_write == m_read)
            return false;
        out = slot(m_write == 0 ? m_capacity - 1 : m_write - 1);
        return true;
    }

    std::uint64_t capacity() const { return m_capacity; }
    std::uint64_t writeIndex() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_write;
    }
    std::uint64_t readIndex() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_read;
    }
    bool isFull() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_full;
    }
    // Slots holding storage so far (at most the capacity).
    std::size_t storedSlots() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_entries.size();
    }

private:
    Sample slot(std::uint64_t i) const
    {
        return i < m_entries.size() ? m_entries[static_cast<std::size_t>(i)] : Sample{};
    }

    std::vector<Sample> m_entries;
    const std::uint64_t m_capacity;
    std::uint64_t m_write = 0;
    std::uint64_t m_read = 0;
    bool m_full = false;
    mutable std::mutex m_mutex;
};

// One state sample of an output element.
struct StatusSample
{
    std::uint64_t time = 0;  // simulated time in ps
    std::string text;
};

// One measured value of a meter.
struct MeterSample
{
    std::uint64_t time = 0;  // simulated time in ps
    double value = 0;
};

// The status ring of one output element, named with the element's id. The
// Simulator owns these records while their element is registered; a
// snapshot that lists one keeps it alive as long as the snapshot lives.
//
// An output element takes a state at every output point, thousands between
// two frames, yet the host is sent only the newest one: the ring keeps a
// few entries, whatever the run's length or pace (a meter's ring keeps many
// more: all its samples are sent). A reader that finds the write index where
// it left it tells a ring that went round since then by the newest entry,
// whose time has moved on.
struct ElementStatus
{
    static constexpr std::uint64_t kCapacity = 8;

    explicit ElementStatus(const std::string& name, std::uint64_t capacity = kCapacity)
        : name(name), serial(nextSerial()), ring(capacity)
    {
    }

    const std::string name;
    // Unique among the records of the process: a reader that keeps its
    // position per record can tell a new record from a freed one that had
    // the same address.
    const std::uint64_t serial;
    SampleRing<StatusSample> ring;

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }
};

// One measured quantity of a meter, named with its stream key; owned by the
// meter. Declared here so that snapshots can list meter records without the
// kernel knowing the meters.
struct MeterData
{
    MeterData(const std::string& name, std::uint64_t capacity) : name(name), ring(capacity) {}

    const std::string name;
    SampleRing<MeterSample> ring;
};
