#pragma once

// What a probe recorded of a source's pin in a part circuit: a sample at
// every output time of the run (each event time and each window's end), so
// the edges of a stepped source show at the exact picosecond.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/common/PartCircuit.h"
#include "components/outputs/Probe.h"
#include "kernel/SampleRing.h"

namespace part_test {

// A probe line that records the pin "<id>-<pin>".
inline std::string probe(const std::string& id, const std::string& pin)
{
    return item("Probe", id, {{"voltMes", pin}});
}

class PinTrace
{
public:
    // The record of the probe built with probe(id, pin).
    PinTrace(const PartCircuit& c, const std::string& id, const std::string& pin)
    {
        const std::string name = id + "-" + pin;
        for (Component* component : c.circuit()->getComponents()) {
            auto* meter = dynamic_cast<Probe*>(component);
            if (!meter || meter->getId() != id)
                continue;
            const MeterDataMap data = meter->getData();
            auto found = data.find(name);
            if (found != data.end())
                m_record = found->second;
        }
        EXPECT_NE(m_record, nullptr) << "no probe record " << name;
    }

    // The samples taken since the last call.
    std::vector<MeterSample> take()
    {
        return m_record ? m_record->ring.readSince(m_cursor) : std::vector<MeterSample>{};
    }

private:
    MeterData* m_record = nullptr;
    std::uint64_t m_cursor = 0;
};

// The times at which the samples cross `threshold`, in either direction
// (the time of the first sample on the new side).
inline std::vector<std::uint64_t> edges(const std::vector<MeterSample>& samples, double threshold)
{
    std::vector<std::uint64_t> times;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1].value > threshold) != (samples[i].value > threshold))
            times.push_back(samples[i].time);
    return times;
}

}  // namespace part_test
