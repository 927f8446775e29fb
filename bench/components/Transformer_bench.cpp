// Cost of the transformer's coupled-inductance solution.
//
//   BM_TransformerWindows/n  step windows of a driven, loaded transformer of
//                            n windings (each step adds an n x n matrix times
//                            the winding voltages to the currents);
//   BM_TransformerStart/n    the start of a run of that circuit, where the
//                            n x n inductance matrix is inverted (n^3).
//
// The transformer has one primary winding, fed with 5 V through 1 kOhm, and
// a secondary chain of n - 1 windings loaded with 1 kOhm end to end.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchCircuit.h"
#include "DrivenWindows.h"

namespace {

using bench::item;

std::string transformer_circuit(int windings)
{
    std::string secondary = "1";
    for (int i = 2; i < windings; ++i)
        secondary += ",1";
    const std::string last = "T-1-S0" + std::to_string(windings - 1) + "Pin";
    bench::Wires wire;
    return bench::header(1000000) + item("Rail", "Rail-1", "Voltage=\"5\"")
           + item("Resistor", "R-1", "Resistance=\"1 k\"")
           + item("Transformer", "T-1", "Secondary=\"" + secondary + "\"")
           + item("Resistor", "R-2", "Resistance=\"1 k\"") + item("Ground", "G-1") + item("Ground", "G-2")
           + item("Ground", "G-3") + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "T-1-P00Pin")
           + wire("T-1-P01Pin", "G-1-Gnd") + wire("T-1-S00Pin", "G-2-Gnd") + wire(last, "R-2-lPin")
           + wire("R-2-rPin", "G-3-Gnd");
}

void BM_TransformerWindows(benchmark::State& state)
{
    bench::ManualCircuit circuit(transformer_circuit(static_cast<int>(state.range(0))));
    circuit.start();
    for (int i = 0; i < 100; ++i)  // past the first solves
        circuit.window();
    for (auto _ : state)
        circuit.window();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformerWindows)->Arg(2)->Arg(64);

void BM_TransformerStart(benchmark::State& state)
{
    bench::ManualCircuit circuit(transformer_circuit(static_cast<int>(state.range(0))));
    Simulator* sim = circuit.sim();
    StdoutCapture out;
    for (auto _ : state) {
        sim->startSim(false);
        state.PauseTiming();
        sim->stopSim();
        out.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TransformerStart)->Arg(2)->Arg(64);

}  // namespace
