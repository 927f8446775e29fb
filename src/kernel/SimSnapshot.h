#pragma once

#include <memory>
#include <vector>

#include "kernel/SampleRing.h"

// What a run publishes for the host: the records of every meter and of
// every output element, published again whenever either list changes. A
// published pair never changes. Meter records are owned by their meters;
// the status list shares the ownership of its records with the Simulator,
// so a record whose element is gone lives as long as a pair lists it.
struct SimSnapshot
{
    std::shared_ptr<const std::vector<MeterData*>> meters;
    std::shared_ptr<const std::vector<ElementStatus*>> statuses;
};
