#pragma once

#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"

#include "common/AnalysisReply.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

// Helpers shared by the bridge tests.

using tarnek_test::expect_rc_step;
using tarnek_test::rc_step_netlist;
using tarnek_test::reply_probe;
using tarnek_test::reply_texts;

// The registered probe with this name and type.
inline WaveProbe table_probe(const std::string& name, int32_t type)
{
    for (const WaveProbe& probe : probe_table().copy())
        if (probe.name == name && probe.type == type)
            return probe;
    return WaveProbe{};
}

// A probe with the given name, type and levels, and no points.
inline WaveProbe make_probe(const std::string& name, int32_t type = analog_probe, double high = 3.5, double low = 1.5)
{
    WaveProbe p;
    p.name = name;
    p.type = type;
    p.highLevel = high;
    p.lowLevel = low;
    return p;
}

// Registers a probe with the given name, type and levels, and gives the run
// the table's probe names, as the bridge does before a run.
inline void register_probe(const std::string& name, int32_t type, double high = 3.5, double low = 1.5)
{
    add_probe(make_probe(name, type, high, low));
    run_state().probe_names = get_probe_names();
}

using Points = std::vector<std::pair<double, double>>;

// A point list as (x, y) pairs, for comparing.
inline Points point_pairs(const std::vector<WavePoint>& list)
{
    Points result;
    for (const WavePoint& p : list)
        result.emplace_back(p.x, p.y);
    return result;
}
