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
// per measured name. The Simulator lists the meters' rings in the snapshots
// it publishes for the host.
//
// Cadence: every output point of a run is a call that counts ("Ctr" + 1);
// the call that brings the count to the divisor ("Speed") takes samples and
// sets the count back to 1. So samples come at the Speed-th call first, then
// every Speed - 1 (every call for a divisor of 2 or less). The Simulator
// calls sample() only at the points where samples are due (nextDuePoint);
// the points it passes by are counted when the meter is next reached: the
// count is kept with the output point it was last brought to.
//
// Threads: sample() and nextDuePoint() run on the step, with the
// Simulator's output lock held; appendRecords() on the step too, when a
// snapshot is published; property setters on the host thread, also during
// a run. The meter's own lock guards the name-to-ring map and the count
// (lock order: meter, then ring). Rings are created as names appear and
// live as long as the meter.
class Meter : public Component, public SimMeter
{
public:
    Meter(std::string type, std::string id);
    ~Meter() override;

    // One output point's call: counts it and, when samples are due, takes
    // them (takeSamples). Exceptions of takeSamples leave the count
    // where the call brought it.
    void sample(std::uint64_t time) final;
    std::uint64_t nextDuePoint() final;
    // A copy of the map from ring name to ring, taken under the meter's lock.
    MeterDataMap getData() override;
    // The rings appended to `records`, under the meter's lock.
    void appendRecords(std::vector<MeterData*>& records) override;

    int getSpeed() const { return m_divisor.load(); }
    void setSpeed(int divisor);
    // The count, the output points passed by since it was last brought up to
    // date included (held at the int range).
    int getCtr() const;
    // The count from now on: output points before this call do not add to it.
    void setCtr(int counter);
    int getVcrit() const { return m_capacity.load(); }
    // The capacity of rings created from now on; existing rings keep theirs.
    void setVcrit(int capacity) { m_capacity = capacity; }
    const std::string& getMeterId() const { return m_meterId; }

protected:
    // The samples of one due call, with the meter's lock held.
    virtual void takeSamples(std::uint64_t time) = 0;
    // Whether calls count and samples are taken; while not, the output
    // points pass without counting.
    virtual bool sampling() const { return true; }
    // Tells the Simulator that the cadence or the rings changed, so that it
    // asks the meter again when it is due and lists its rings anew.
    void reportChange() const;

    // A new ring of the present capacity. Throws std::invalid_argument for a
    // capacity below 1.
    MeterData* newRing(const std::string& name) const;

    mutable std::mutex m_meterMutex;  // guards m_rings, m_count and m_countedTo
    // Ring name to ring; rings are never taken away.
    std::unordered_map<std::string, std::unique_ptr<MeterData>> m_rings;
    // The Simulator of the circuit the meter was built in.
    Simulator* const m_sim;

private:
    // The Simulator's output points so far (none without a Simulator).
    std::uint64_t outputPoints() const;

    const std::string m_meterId;
    std::atomic<int> m_divisor{1};
    std::int64_t m_count = 0;
    // The output point up to which m_count counts the calls.
    std::uint64_t m_countedTo = 0;
    std::atomic<int> m_capacity{100000};
};
