#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/SampleRing.h"

using MeterDataMap = std::unordered_map<std::string, MeterData*>;

// A sampling meter as the Simulator sees it. Meters join the Simulator's
// meter list with Simulator::addMeter and leave it when destroyed.
//
// Output points are numbered by Simulator::outputPoints. The Simulator calls
// a meter only at the points it is due at (nextDuePoint), so an output
// point costs in proportion to the meters that take samples there, not to
// all of them. A meter whose cadence or records change tells the Simulator
// (Simulator::meterChanged), which asks it again at the next output point.
class SimMeter
{
public:
    // Larger than every output point: the meter takes no samples.
    static constexpr std::uint64_t kNeverDue = ~std::uint64_t{0};

    SimMeter() = default;
    SimMeter(const SimMeter&) = delete;
    SimMeter& operator=(const SimMeter&) = delete;

    // Called at the output points the meter is due at, on the step thread,
    // while the Simulator holds its output mutex.
    virtual void sample(std::uint64_t time) = 0;
    // The first output point from which on sample() is to be called next;
    // a point already past means the next one. Asked on the step thread
    // after each sample() and after the meter reported a change. The
    // default, 0, asks for every output point.
    virtual std::uint64_t nextDuePoint() { return 0; }
    // A copy of the meter's map from sample name to record, taken under the
    // meter's own lock; the records themselves are not copied.
    virtual MeterDataMap getData() = 0;
    // Appends the meter's records to `records`, as getData() lists them,
    // without copying the map.
    virtual void appendRecords(std::vector<MeterData*>& records)
    {
        for (const auto& entry : getData())
            records.push_back(entry.second);
    }

protected:
    // Leaves the meter list of the current Simulator.
    virtual ~SimMeter();
};
