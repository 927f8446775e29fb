#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/SampleRing.h"

using MeterDataMap = std::unordered_map<std::string, MeterData*>;

// A sampling meter as the Simulator sees it. Meters join the Simulator's
// meter list with Simulator::addMeter and leave it when destroyed.
class SimMeter
{
public:
    SimMeter() = default;
    SimMeter(const SimMeter&) = delete;
    SimMeter& operator=(const SimMeter&) = delete;

    // Called at every output of a run, on the step thread, while the
    // Simulator holds its output mutex.
    virtual void sample(std::uint64_t time) = 0;
    // A copy of the meter's map from sample name to record, taken under the
    // meter's own lock; the records themselves are not copied.
    virtual MeterDataMap getData() = 0;
    // Appends the meter's records to `records`, as getData() lists them,
    // without copying the map (a snapshot is published at every output).
    virtual void appendRecords(std::vector<MeterData*>& records)
    {
        for (const auto& entry : getData())
            records.push_back(entry.second);
    }

protected:
    // Leaves the meter list of the current Simulator.
    virtual ~SimMeter();
};
