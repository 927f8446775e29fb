#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// State of the analysis run in progress, shared by netlist preparation (host
// thread, before the run starts) and the data collectors (the thread ngspice
// reports data on, while it runs). One run at a time: an analysis worker
// process prepares and runs a single netlist, so these need no lock of their
// own.

// An ammeter of the netlist: a 1 mOhm part between two nodes whose current
// the transient collector computes from the two node voltages.
struct AmmeterProbe
{
    int32_t count = 0;  // node values seen since the last current
    std::string name;   // instance name as written in the netlist
    // Node vector name ("V(3)", or empty: matches nothing) and its last value.
    std::vector<std::pair<std::string, double>> nodes;
};

enum AnalysisKind : int32_t {
    ANALYSIS_NONE = 0,
    ANALYSIS_AC = 1,
    ANALYSIS_DC = 2,
    ANALYSIS_TRAN = 3,
};

struct BridgeRunState
{
    int32_t analysis_kind = ANALYSIS_NONE;
    // Scale value (time or frequency) below which points are dropped.
    double analysis_start = 0;
    std::vector<AmmeterProbe> ammeter_list;
    // The run's copy of the probe names, taken just before ngspice runs.
    std::vector<std::string> probe_names;
    // Event node index -> node name, as ngspice announced them.
    std::map<int, std::string> event_node_names;
    // Whether ngspice reports event (XSPICE) data in this run: its event
    // functions are registered only for a circuit with event nodes.
    bool event_functions = false;
    // Whether the netlist's transient starts from initial conditions ("uic").
    bool uic_transient = false;
};

// The program-wide state; never destroyed (see probe_table()).
BridgeRunState& run_state();
