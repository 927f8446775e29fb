#pragma once

// End-to-end tests of analog parts: the stream's values (a probe's newest
// sample, an LED's brightness) awaited within ranges, and held there.

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostRun.h"

namespace probe_ranges {

struct Range
{
    double lo;
    double hi;
};

// Record id (a probe's "<part id>-<pin>" or an LED's id) to its range.
using Ranges = std::map<std::string, Range>;

class ProbeRangeTest : public host_run::HostRunTest
{
protected:
    // True once the newest values seen since the call are all within their
    // ranges.
    bool seen(const Ranges& ranges)
    {
        std::map<std::string, double> latest;
        const auto inRange = [&](const nlohmann::json& f) {
            take(f, latest);
            for (const auto& [id, range] : ranges) {
                auto value = latest.find(id);
                if (value == latest.end() || !(value->second >= range.lo && value->second <= range.hi))
                    return false;
            }
            return true;
        };
        if (host->frameWhere(inRange))
            return true;
        ADD_FAILURE() << "never within range; last seen " << nlohmann::json(latest).dump() << "\n" << engine->readLog();
        return false;
    }

    // True when every listed value in the next `count` frames is within its
    // range (and frames keep coming).
    bool stays(const Ranges& ranges, int count = 5)
    {
        for (int i = 0; i < count; ++i) {
            std::optional<nlohmann::json> f = host->frame();
            if (!f) {
                ADD_FAILURE() << "the stream stopped";
                return false;
            }
            std::map<std::string, double> values;
            take(*f, values);
            for (const auto& [id, value] : values) {
                auto range = ranges.find(id);
                if (range != ranges.end() && !(value >= range->second.lo && value <= range->second.hi)) {
                    ADD_FAILURE() << id << " left its range: " << value;
                    return false;
                }
            }
        }
        return true;
    }

private:
    // A value that is not a number reads as NaN, which no range holds.
    static void take(const nlohmann::json& frame, std::map<std::string, double>& values)
    {
        for (const auto& entry : frame.items()) {
            const nlohmann::json& v = entry.value();
            if (v.is_array() && !v.empty() && v.back().is_array()) {  // meter: [[t, value], ...]
                const nlohmann::json& value = v.back().at(1);
                values[entry.key()] = value.is_number() ? value.get<double>() : std::nan("");
            } else if (v.is_array() && v.size() == 2 && v.at(1).is_string()) {  // indicator: [t, "text"]
                values[entry.key()] = std::stod(v.at(1).get<std::string>());
            }
        }
    }
};

}  // namespace probe_ranges
