#pragma once

#include <memory>
#include <vector>

#include "kernel/SampleRing.h"

// What a run publishes for the host at every output: the records of every
// meter and of every output element. A published pair never changes; the
// records it points to are owned by their meters and by the Simulator.
struct SimSnapshot
{
    std::shared_ptr<const std::vector<MeterData*>> meters;
    std::shared_ptr<const std::vector<ElementStatus*>> statuses;
};
