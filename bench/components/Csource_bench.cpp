// Step windows of a chain of 50 voltage-controlled voltage sources (gain 1):
// a voltage source drives the first one's control pins, each output drives
// the next one's, and the host changes the input voltage every window.
//
//   BM_CsourceChainWindows  the windows re-solve with current changes only:
//                           the benchmark fails itself if one refactors.

#include <benchmark/benchmark.h>

#include <string>

#include "PartBench.h"

namespace {

using part_bench::item;
using part_bench::SteppedCircuit;
using part_bench::wire;

constexpr int kStages = 50;

// Every control minus pin and output 2 on a ground of its own; the last
// output into 1 kOhm.
std::string chain()
{
    std::string text = item("Voltage Source", "Voltage Source-1", "Value_Volt=\"1\"");
    std::string previous = "Voltage Source-1-outPin";
    for (int i = 0; i < kStages; ++i) {
        const std::string id = "Csource-" + std::to_string(i);
        const std::string g = std::to_string(2 * i);
        const std::string h = std::to_string(2 * i + 1);
        text += item("Csource", id, "CurrSource=\"false\"") + item("Ground", "Ground-" + g)
                + item("Ground", "Ground-" + h) + wire(previous, id + "-cpPin")
                + wire(id + "-cmPin", "Ground-" + g + "-Gnd") + wire(id + "-s2Pin", "Ground-" + h + "-Gnd");
        previous = id + "-s1Pin";
    }
    return text + item("Resistor", "Load-1", "Resistance=\"1000\"") + item("Ground", "Ground-last")
           + wire(previous, "Load-1-lPin") + wire("Load-1-rPin", "Ground-last-Gnd");
}

void BM_CsourceChainWindows(benchmark::State& state)
{
    SteppedCircuit circuit(chain());
    circuit.window();
    const std::uint64_t factorsBefore = circuit.matrix().getFactorCount();
    const std::uint64_t solvesBefore = circuit.matrix().getSolveCount();
    bool high = false;
    for (auto _ : state) {
        high = !high;
        circuit.set("Voltage Source-1", "Value_Volt", high ? "2" : "1");
        circuit.window();
    }
    if (circuit.matrix().getFactorCount() != factorsBefore) {
        state.SkipWithError("a window refactored although only currents changed");
        return;
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solves_per_window"] =
        static_cast<double>(circuit.matrix().getSolveCount() - solvesBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CsourceChainWindows);

}  // namespace
