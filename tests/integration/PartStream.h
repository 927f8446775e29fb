#pragma once
// End-to-end tests of parts: one engine per test, circuits started one after
// another in it, host updates with their answers, and waits for the 20 ms
// stream to carry a value (a wire meter's current or a probe's voltage).
//
// Frames are awaited with generous time-outs; nothing is timed.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RealtimeEngineTest.h"

namespace part_stream {

using nlohmann::json;

// The newest value of a record in a frame (a wire meter's [t, value], or
// the last of a probe's [[t, value], ...]); none when the frame has no
// number for it.
inline std::optional<double> newest(const json& frame, const std::string& record)
{
    if (!frame.contains(record))
        return std::nullopt;
    const json& entry = frame.at(record);
    const json& value = entry.at(0).is_array() ? entry.back().at(1) : entry.at(1);
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// Within 0.1 %, or within 1e-9 of 0.
inline bool near(double value, double expected)
{
    return std::abs(value - expected) <= std::max(1e-3 * std::abs(expected), 1e-9);
}

class PartStreamTest : public tarnek_test::RealtimeEngineTest
{
protected:
    void start(const std::string& circuit) { ASSERT_TRUE(host->send(tarnek_test::start_message(circuit))); }

    // Waits for a frame in which the record carries the value.
    bool streams(double expected, const std::string& record = "Wire-1")
    {
        const bool seen = host->frameWhere([&](const json& f) {
                                  const std::optional<double> value = newest(f, record);
                                  return value && near(*value, expected);
                              })
                              .has_value();
        if (!seen)
            ADD_FAILURE() << record << " never carried " << expected << "\n" << engine->readLog();
        return seen;
    }

    // The record's next frames all carry the value (some of them were made
    // after the last reply).
    void keeps(double expected, const std::string& record = "Wire-1")
    {
        for (int frames = 0; frames < 8;) {
            std::optional<json> f = host->frame();
            ASSERT_TRUE(f) << engine->readLog();
            if (!f->contains(record))
                continue;
            const std::optional<double> value = newest(*f, record);
            ASSERT_TRUE(value && near(*value, expected)) << f->dump();
            ++frames;
        }
    }
};

}  // namespace part_stream
