// Cost of the diode's non-linear iteration.
//
//   BM_DiodeBridge  a full-wave bridge of four diodes between a source and
//                   a 1 kOhm load, the source rail stepping through a 50 Hz
//                   sine of 10 V amplitude (20 steps a period, one per step
//                   window), so the conducting pair changes every half
//                   period. Reported: step windows and matrix solves
//                   (non-linear passes) per CPU-second, and solves per
//                   window.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrivenWindows.h"
#include "properties/numberText.h"

namespace {

using bench::item;

// Source and ground on the bridge's inputs; the load across its outputs
// (the cathodes of D-1 and D-2, the anodes of D-3 and D-4).
std::string diode_bridge()
{
    bench::Wires wire;
    std::string text = item("Rail", "Source", "Voltage=\"0\"") + item("Ground", "Ground-1")
                       + item("Resistor", "Load", "Resistance=\"1 k\"") + item("Node", "Node-1", "Num=\"3\"")
                       + item("Node", "Node-2", "Num=\"3\"") + item("Node", "Node-3", "Num=\"3\"")
                       + item("Node", "Node-4", "Num=\"3\"");
    for (const char* d : {"D-1", "D-2", "D-3", "D-4"})
        text += item("Diode", d);
    return text + wire("Source-outnod", "Node-3-0") + wire("Node-3-1", "D-1-lPin") + wire("Node-3-2", "D-3-rPin")
           + wire("Ground-1-Gnd", "Node-4-0") + wire("Node-4-1", "D-2-lPin") + wire("Node-4-2", "D-4-rPin")
           + wire("D-1-rPin", "Node-1-0") + wire("D-2-rPin", "Node-1-1") + wire("Node-1-2", "Load-lPin")
           + wire("D-3-lPin", "Node-2-0") + wire("D-4-lPin", "Node-2-1") + wire("Node-2-2", "Load-rPin");
}

void BM_DiodeBridge(benchmark::State& state)
{
    std::vector<std::string> sine;
    for (int i = 0; i < 20; ++i)
        sine.push_back(format_double(10 * std::sin(2 * M_PI * i / 20)));
    bench::ManualCircuit run(bench::header(1000000) + diode_bridge());
    bench::drive_windows(state, run, [&](std::uint64_t n) { run.set("Source", "Voltage", sine[n % sine.size()]); });
}
BENCHMARK(BM_DiodeBridge);

}  // namespace
