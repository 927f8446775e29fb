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
#include <string>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "kernel/Simulator.h"

namespace {

std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

std::string wire(int n, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(n) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

std::string matrix_circuit()
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
           "reaStep=\"1000000\" animate=\"0\" >\n"
           + item("LedMatrix", "LedMatrix-1", "Rows=\"64\" Cols=\"64\"") + item("Rail", "Rail-1", "Voltage=\"5\"")
           + item("Resistor", "R-1", "Resistance=\"220\"") + item("Ground", "G-1")
           + wire(1, "Rail-1-outnod", "R-1-lPin") + wire(2, "R-1-rPin", "LedMatrix-1-pinRow0")
           + wire(3, "LedMatrix-1-pinCol0", "G-1-Gnd");
}

// The circuit, stepped by hand: one window per batch.
std::unique_ptr<Circuit> load()
{
    StdoutCapture out;
    auto circuit = std::make_unique<Circuit>(matrix_circuit());
    circuit->getSimulator()->setManualTicks(true);
    circuit->getSimulator()->setWallClock([] { return std::int64_t{1000}; });
    return circuit;
}

void BM_LedMatrixLoad(benchmark::State& state)
{
    StdoutCapture out;
    for (auto _ : state) {
        std::unique_ptr<Circuit> circuit = load();
        circuit.reset();
        out.clear();
    }
}
BENCHMARK(BM_LedMatrixLoad)->Unit(benchmark::kMillisecond);

void BM_LedMatrixWindow(benchmark::State& state)
{
    std::unique_ptr<Circuit> circuit = load();
    Simulator* sim = circuit->getSimulator();
    StdoutCapture out;
    sim->startSim(false);
    for (int i = 0; i < 10; ++i)  // past the first solves
        sim->runCircuit();
    for (auto _ : state)
        sim->runCircuit();
    state.SetItemsProcessed(state.iterations());
    sim->stopSim();
}
BENCHMARK(BM_LedMatrixWindow)->Unit(benchmark::kMicrosecond);

void BM_LedMatrixOutputPoint(benchmark::State& state)
{
    std::unique_ptr<Circuit> circuit = load();
    Simulator* sim = circuit->getSimulator();
    StdoutCapture out;
    sim->startSim(false);
    for (int i = 0; i < 10; ++i)
        sim->runCircuit();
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
