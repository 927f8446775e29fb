#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "framework/Component.h"
#include "kernel/SimMeter.h"

class Simulator;

// Base of the sampling meters: a component without pins that records a
// quantity of the running circuit into named sample rings (MeterData), one
// per measured name. The Simulator samples every meter at each output point
// of a run and lists the meters' rings in the snapshots it publishes for the
// host.
//
// Threads: sample() runs on the step, with the Simulator's output lock held;
// appendRecords() on the step too, when a snapshot is published; property setters
// on the host thread, also during a run. The meter's own lock guards the
// name-to-ring map (lock order: meter, then ring). Rings are created as
// names appear and live as long as the meter.
class Meter : public Component, public SimMeter
{
public:
    Meter(std::string type, std::string id);
    ~Meter() override;

    // A copy of the map from ring name to ring, taken under the meter's lock.
    MeterDataMap getData() override;
    // The rings appended to `records`, under the meter's lock.
    void appendRecords(std::vector<MeterData*>& records) override;

    int getSpeed() const { return m_divisor.load(); }
    void setSpeed(int divisor) { m_divisor = divisor; }
    int getCtr() const { return m_counter.load(); }
    void setCtr(int counter) { m_counter = counter; }
    int getVcrit() const { return m_capacity.load(); }
    // The capacity of rings created from now on; existing rings keep theirs.
    void setVcrit(int capacity) { m_capacity = capacity; }
    const std::string& getMeterId() const { return m_meterId; }

protected:
    // The sampling cadence: counts the call and says whether this one takes
    // samples (every `Speed`-th call first, then every Speed - 1). Whoever
    // takes them calls sampled() afterwards.
    bool dueForSample() { return m_counter.fetch_add(1) + 1 >= m_divisor.load(); }
    void sampled() { m_counter = 1; }

    // A new ring of the present capacity. Throws std::invalid_argument for a
    // capacity below 1.
    MeterData* newRing(const std::string& name) const;

    std::mutex m_meterMutex;  // guards m_rings
    // Ring name to ring; rings are never taken away.
    std::unordered_map<std::string, std::unique_ptr<MeterData>> m_rings;
    // The Simulator of the circuit the meter was built in.
    Simulator* const m_sim;

private:
    const std::string m_meterId;
    std::atomic<int> m_divisor{1};
    std::atomic<int> m_counter{0};
    std::atomic<int> m_capacity{100000};
};
