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

using bench::item;
using bench::wire;

std::string matrix_circuit()
{
    return bench::header(1000000) + item("LedMatrix", "LedMatrix-1", "Rows=\"64\" Cols=\"64\"")
           + item("Rail", "Rail-1", "Voltage=\"5\"") + item("Resistor", "R-1", "Resistance=\"220\"")
           + item("Ground", "G-1") + wire("Connector-1", "Rail-1-outnod", "R-1-lPin")
           + wire("Connector-2", "R-1-rPin", "LedMatrix-1-pinRow0")
           + wire("Connector-3", "LedMatrix-1-pinCol0", "G-1-Gnd");
}

// The matrix running, past its first solves.
std::unique_ptr<bench::ManualCircuit> running_matrix()
{
    auto matrix = std::make_unique<bench::ManualCircuit>(matrix_circuit());
    matrix->start();
    for (int i = 0; i < 10; ++i)
        matrix->window();
    return matrix;
}

void BM_LedMatrixLoad(benchmark::State& state)
{
    const std::string text = matrix_circuit();
    for (auto _ : state)
        bench::ManualCircuit matrix(text);  // built, then deleted
}
BENCHMARK(BM_LedMatrixLoad)->Unit(benchmark::kMillisecond);

void BM_LedMatrixWindow(benchmark::State& state)
{
    std::unique_ptr<bench::ManualCircuit> matrix = running_matrix();
    for (auto _ : state)
        matrix->window();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LedMatrixWindow)->Unit(benchmark::kMicrosecond);

void BM_LedMatrixOutputPoint(benchmark::State& state)
{
    std::unique_ptr<bench::ManualCircuit> matrix = running_matrix();
    Simulator* sim = matrix->sim();
    std::uint64_t time = sim->getSimTime();
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(sim->getOutputMutex());
        sim->sampleOutputElements(++time);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LedMatrixOutputPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
