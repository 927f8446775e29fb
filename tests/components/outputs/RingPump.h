#pragma once

// The result pump's part in the threaded-run tests of the indicators and
// meters: a thread that copies the new entries of every status and meter
// ring of a running Simulator under its output lock, as the pump does,
// until it is stopped.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "kernel/SimSnapshot.h"
#include "kernel/Simulator.h"

namespace part_test {

class RingPump
{
public:
    explicit RingPump(Simulator* sim) : m_thread([this, sim] { read(sim); }) {}
    ~RingPump() { stop(); }

    // Stops the reader; the number of entries it copied.
    std::size_t stop()
    {
        m_reading = false;
        if (m_thread.joinable())
            m_thread.join();
        return m_copied;
    }

private:
    void read(Simulator* sim)
    {
        // Status records by serial (a record may go and another take its
        // address); meter rings live as long as their meters.
        std::unordered_map<std::uint64_t, std::uint64_t> statusCursors;
        std::unordered_map<const MeterData*, std::uint64_t> meterCursors;
        while (m_reading) {
            {
                std::lock_guard<std::mutex> lock(sim->getOutputMutex());
                const SimSnapshot snapshot = sim->getSnapshot();
                for (ElementStatus* record : *snapshot.statuses)
                    m_copied += record->ring.readSince(statusCursors[record->serial]).size();
                for (MeterData* record : *snapshot.meters)
                    m_copied += record->ring.readSince(meterCursors[record]).size();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<bool> m_reading{true};
    std::atomic<std::size_t> m_copied{0};
    std::thread m_thread;  // last: starts once the counters stand
};

}  // namespace part_test
