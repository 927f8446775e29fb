#pragma once
// End-to-end tests of sources whose pins probes and wire meters record: the
// real engine, the host connection, and the samples of the records a test
// names, gathered frame after frame.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Deadline.h"
#include "support/RealtimeEngineTest.h"

namespace tarnek_test {

// Step windows of 1 ms, and a speed setting that runs them at about 2 s of
// simulated time a second.
constexpr std::uint64_t kMillisecondWindow = 1000000000;
constexpr int kFastSpeed = 65;

struct Sample
{
    std::uint64_t time;  // simulated ps
    double value;
};
using Samples = std::vector<Sample>;

class ProbeRunTest : public RealtimeEngineTest
{
protected:
    static bool isWireMeter(const std::string& record) { return record.rfind("Wire", 0) == 0; }

    // Reads frames until every probe record named in `samples` has a sample
    // at or after `until`. A probe record brings every sample since the
    // last frame; a wire meter's ("Wire...") only its newest, which is kept
    // as it comes and does not count. Fails after kDeadline of frames that
    // never get there (a record that never gets samples, say), rather than
    // reading the endless stream for ever.
    void collectUntil(std::uint64_t until)
    {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        const auto reached = [&] {
            bool any = false;
            for (const auto& [record, list] : samples) {
                if (isWireMeter(record))
                    continue;
                any = true;
                if (list.empty() || list.back().time < until)
                    return false;
            }
            return any;
        };
        while (!reached()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "the records did not reach " << until << " ps within " << kDeadline.count() << " s";
            std::optional<nlohmann::json> f = host->frame();
            ASSERT_TRUE(f) << "the stream stopped\n" << engine->readLog();
            gather(*f);
        }
    }

    // Adds a frame's samples of every record named in `samples`.
    void gather(const nlohmann::json& frame)
    {
        for (auto& [record, list] : samples) {
            if (!frame.contains(record))
                continue;
            const nlohmann::json& value = frame.at(record);
            if (isWireMeter(record)) {
                list.push_back({value.at(0).get<std::uint64_t>(), value.at(1).get<double>()});
                continue;
            }
            for (const nlohmann::json& pair : value)
                list.push_back({pair.at(0).get<std::uint64_t>(), pair.at(1).get<double>()});
        }
    }

    // The time of the newest sample of a record (0 before the first).
    std::uint64_t now(const std::string& record) { return samples[record].empty() ? 0 : samples[record].back().time; }

    bool logHas(const std::string& text) { return engine->readLog().find(text) != std::string::npos; }

    // The records to gather, by stream key.
    std::map<std::string, Samples> samples;
};

}  // namespace tarnek_test
