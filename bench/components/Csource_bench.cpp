// Step windows of a chain of 50 voltage-controlled voltage sources (gain 1):
// a voltage source drives the first one's control pins, each output drives
// the next one's, and the host changes the input voltage every window.
//
//   BM_CsourceChainWindows  the windows re-solve with current changes only:
//                           the benchmark fails itself if one refactors.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchCircuit.h"
#include "DrivenWindows.h"

namespace {

using bench::item;
using bench::ManualCircuit;
using bench::wire;

constexpr int kStages = 50;

// Every control minus pin and output 2 on a ground of its own; the last
// output into 1 kOhm.
std::string chain()
{
    std::string text = bench::header(1000000) + item("Voltage Source", "Voltage Source-1", "Value_Volt=\"1\"");
    std::string previous = "Voltage Source-1-outPin";
    for (int i = 0; i < kStages; ++i) {
        const std::string id = "Csource-" + std::to_string(i);
        const std::string g = std::to_string(2 * i);
        const std::string h = std::to_string(2 * i + 1);
        text += item("Csource", id, "CurrSource=\"false\"") + item("Ground", "Ground-" + g)
                + item("Ground", "Ground-" + h) + wire("Connector-" + g, previous, id + "-cpPin")
                + wire("Connector-" + h, id + "-cmPin", "Ground-" + g + "-Gnd")
                + wire("Connector-" + h + "b", id + "-s2Pin", "Ground-" + h + "-Gnd");
        previous = id + "-s1Pin";
    }
    return text + bench::load("last", previous);
}

void BM_CsourceChainWindows(benchmark::State& state)
{
    ManualCircuit circuit(chain());
    bench::windows_without_refactor(
        state, circuit, [&](std::uint64_t n) { circuit.set("Voltage Source-1", "Value_Volt", n % 2 == 0 ? "2" : "1"); },
        "a window refactored although only currents changed");
}
BENCHMARK(BM_CsourceChainWindows);

}  // namespace
