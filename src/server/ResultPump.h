#pragma once
// The result stream of a real-time run: about every 20 ms, the meter samples
// and indicator states that the run's rings gained since the last frame, as
// one JSON object keyed by record id.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "kernel/SimSnapshot.h"
#include "server/HostConnection.h"

class Simulator;

// True for record ids whose first four characters are "Wire": wire meters
// stream only their newest sample, as one [time, value] pair.
bool is_wire_id(const std::string& id);

// What one pass takes out of the rings, copied while the run's output lock
// is held, and turned into the stream message after it is released.
//
// Keeps, per record, the reader's position in its ring and the newest entry
// it has handed out. Positions are kept per record object, not per id: two
// records of one name (two ammeters measuring the same wire) each have a
// ring of their own. A status record that leaves the list takes its
// position with it, and a record that comes at the address of a freed one
// starts afresh.
class ResultCollector
{
public:
    struct MeterRecord
    {
        std::string id;
        std::vector<MeterSample> samples;  // oldest first, never empty; a wire meter's newest only
    };
    struct StatusRecord
    {
        std::string id;
        StatusSample newest;
    };
    struct Pass
    {
        std::vector<MeterRecord> meters;
        std::vector<StatusRecord> statuses;
        bool empty() const { return meters.empty() && statuses.empty(); }
    };

    // Copies the new entries of every record of the snapshot (of wire meters
    // and indicators only the newest one) and moves the positions on. Call
    // with the Simulator's output mutex held: ring writers hold it too, so
    // every ring stays still during the copy.
    Pass collect(const SimSnapshot& snapshot);

    // The stream message of a pass: meter records as [[t, v], ...] (records
    // whose id starts with "Wire" as the newest [t, v] only), then indicator
    // records as their newest [t, text], a later record replacing an earlier
    // one of the same id. Null when the pass holds nothing.
    static nlohmann::json toJson(const Pass& pass);

private:
    template <class Sample>
    struct Position
    {
        std::uint64_t cursor = 0;
        bool sentAny = false;
        Sample last{};
        std::uint64_t serial = 0;  // status records: the record it belongs to
    };

    std::unordered_map<const MeterData*, Position<MeterSample>> m_meterPositions;
    std::unordered_map<const ElementStatus*, Position<StatusSample>> m_statusPositions;
    // The status list the positions were last pruned to (identity only).
    const void* m_lastStatuses = nullptr;
};

// The result pump of one run: a thread that streams the run's new samples to
// the host connection that started it, a pass every 20 ms.
//
// The pump never writes to the run. It holds the run's output lock only
// while it copies from the rings; building the JSON text and sending it
// happen outside the lock, so a slow host never holds up the simulation.
// A pass that fails (the connection no longer takes frames, a text that
// cannot be serialised, memory) ends the pump with one "Error: " line on
// standard error; the run goes on. Frames the connection skips because the
// host is not reading are lost (the host gets fresh ones once it reads
// again); the first skip of a run is logged.
//
// The owner keeps the Simulator (and the meters whose records its snapshots
// list) alive until the pump is stopped or destroyed.
class ResultPump
{
public:
    static constexpr int kPeriodMs = 20;

    // Starts the thread; its first pass runs at once.
    ResultPump(Simulator& simulator, std::shared_ptr<HostConnection> connection);
    // Stops the thread and waits for it.
    ~ResultPump();

    ResultPump(const ResultPump&) = delete;
    ResultPump& operator=(const ResultPump&) = delete;

    // Ends the stream: no frame is sent once this returns.
    void stop();
    // True while the thread has neither been stopped nor failed.
    bool running() const;

private:
    // The thread's body: passes until stopped or until a pass fails.
    void push_simulation_results();
    // One pass; false when it failed and the pump must end.
    bool pass();

    Simulator& m_simulator;
    const std::shared_ptr<HostConnection> m_connection;
    ResultCollector m_collector;      // pump thread only
    bool m_reportedSkipping = false;  // pump thread only

    mutable std::mutex m_mutex;  // guards m_stopping and m_ended
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_ended = false;
    std::thread m_thread;
};
