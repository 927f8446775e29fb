#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/outputs/Meter.h"

class ItemDescriptor;
class eElement;

// The current meter: records the current of every wire meter of the run
// (each element whose id contains "Wire" but not "outnod") into a ring named
// after the element, created the first time the element is sampled. Samples
// only while the circuit's current model is enabled.
class Ammeter : public Meter
{
public:
    Ammeter(std::string type, std::string id);
    ~Ammeter() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

protected:
    // Throws std::invalid_argument when a new ring would have a capacity
    // below 1; the step reports it and ends the run.
    void takeSamples(std::uint64_t time) override;
    // Only while the circuit's current model is enabled.
    bool sampling() const override;

private:
    // The wire meters and their rings, found once and kept while the
    // element list stands still. Guarded by the meter's lock.
    std::vector<std::pair<eElement*, MeterData*>> m_targets;
    std::uint64_t m_targetsVersion = 0;
    bool m_targetsValid = false;
};
