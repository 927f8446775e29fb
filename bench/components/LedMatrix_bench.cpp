// Cost of the largest LED matrix (64 x 64 LEDs, row 0 fed through 220 Ω,
// column 0 grounded).
//
//   BM_LedMatrixLoad          loading the circuit text (the matrix builds
//                             its 4,096 inner LEDs and 128 pins) and
//                             deleting the circuit again;
//   BM_LedMatrixWindow        one step window of the running matrix: every
//                             LED's update, the settle and the output point;
//   BM_LedMatrixOutputPoint   one output point alone: the 4,097 state texts
//                             sampled into their status rings.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "BenchCircuit.h"

namespace {

using namespace bench_circuit;

std::unique_ptr<Circuit> load_matrix()
{
    return load(circuit(item("LedMatrix", "LedMatrix-1", "Rows=\"64\" Cols=\"64\"")
                        + item("Rail", "Rail-1", "Voltage=\"5\"") + item("Resistor", "R-1", "Resistance=\"220\"")
                        + item("Ground", "G-1") + wire(1, "Rail-1-outnod", "R-1-lPin")
                        + wire(2, "R-1-rPin", "LedMatrix-1-pinRow0") + wire(3, "LedMatrix-1-pinCol0", "G-1-Gnd")));
}

// The matrix running, past its first solves.
std::unique_ptr<Circuit> running_matrix()
{
    std::unique_ptr<Circuit> matrix = load_matrix();
    StdoutCapture out;
    matrix->getSimulator()->startSim(false);
    for (int i = 0; i < 10; ++i)
        matrix->getSimulator()->runCircuit();
    return matrix;
}

void BM_LedMatrixLoad(benchmark::State& state)
{
    StdoutCapture out;
    for (auto _ : state) {
        load_matrix().reset();
        out.clear();
    }
}
BENCHMARK(BM_LedMatrixLoad)->Unit(benchmark::kMillisecond);

void BM_LedMatrixWindow(benchmark::State& state)
{
    std::unique_ptr<Circuit> matrix = running_matrix();
    Simulator* sim = matrix->getSimulator();
    StdoutCapture out;
    for (auto _ : state)
        sim->runCircuit();
    state.SetItemsProcessed(state.iterations());
    sim->stopSim();
}
BENCHMARK(BM_LedMatrixWindow)->Unit(benchmark::kMicrosecond);

void BM_LedMatrixOutputPoint(benchmark::State& state)
{
    std::unique_ptr<Circuit> matrix = running_matrix();
    Simulator* sim = matrix->getSimulator();
    StdoutCapture out;
    std::uint64_t time = sim->getSimTime();
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(sim->getOutputMutex());
        sim->sampleOutputElements(++time);
    }
    state.SetItemsProcessed(state.iterations());
    sim->stopSim();
}
BENCHMARK(BM_LedMatrixOutputPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
