// Throughput of the wave generator on the reactive clock:
//
//   BM_WaveGenSineSteps      a 1 Hz sine into 1 kOhm: every reactive step
//                            computes one level, stamps the output's current
//                            and re-solves. Items are reactive steps.
//   BM_WaveGenConstantSteps  the same with a semi-amplitude of 0: the level
//                            moves, the voltage does not, and no step does
//                            any matrix work. Items are reactive steps.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchCircuit.h"
#include "kernel/CircMatrix.h"

namespace {

void run_steps(benchmark::State& state, const std::string& attributes)
{
    bench::ManualCircuit c(bench::header(1000000) + bench::item("WaveGen", "WaveGen-1", attributes)
                           + bench::load("1", "WaveGen-1-outnod"));
    c.start();
    c.window();
    const std::uint64_t solves = c.sim()->getMatrix()->getSolveCount();
    for (auto _ : state)
        c.window();  // one reactive step of 1 us
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["solves/step"] =
        static_cast<double>(c.sim()->getMatrix()->getSolveCount() - solves) / static_cast<double>(state.iterations());
}

void BM_WaveGenSineSteps(benchmark::State& state)
{
    run_steps(state, "Always_On=\"true\" Freq=\"1 Hz\"");
}
BENCHMARK(BM_WaveGenSineSteps);

void BM_WaveGenConstantSteps(benchmark::State& state)
{
    run_steps(state, "Always_On=\"true\" Freq=\"1 Hz\" Semi_Ampli=\"0\" Mid_Volt=\"2\"");
}
BENCHMARK(BM_WaveGenConstantSteps);

}  // namespace
