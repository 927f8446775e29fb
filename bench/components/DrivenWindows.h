#pragma once

// For the benchmarks of non-linear parts: numbered wires, and the loop in
// which every iteration changes the circuit (a source takes its next value)
// and runs one step window, where the part settles anew; for linear ones,
// that loop with the check that no window refactors the matrix.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchCircuit.h"
#include "kernel/CircMatrix.h"

namespace bench {

// Wires with ids numbered as they are made ("Connector-<n>").
class Wires
{
public:
    std::string operator()(const std::string& from, const std::string& to)
    {
        return wire("Connector-" + std::to_string(++m_count), from, to);
    }

private:
    int m_count = 0;
};

// `drive` gets the iteration's number. Reports the windows and the matrix
// solves (the passes of the non-linear iteration) per CPU-second, and the
// solves per window.
template <class Drive>
void drive_windows(benchmark::State& state, ManualCircuit& run, Drive drive)
{
    run.start();
    run.window();
    const CircMatrix& matrix = *run.sim()->getMatrix();
    const std::uint64_t before = matrix.getSolveCount();
    std::uint64_t n = 0;
    for (auto _ : state) {
        drive(n++);
        run.window();
    }
    const double solves = static_cast<double>(matrix.getSolveCount() - before);
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solves_per_cpu_s"] = benchmark::Counter(solves, benchmark::Counter::kIsRate);
    state.counters["solves_per_window"] = solves / static_cast<double>(state.iterations());
}

// The same loop for changes that must reach only the right-hand side (the
// currents), after the start and two windows: the benchmark fails itself
// with `fault` when one of its windows refactored the matrix. Reports the
// windows per CPU-second and the solves per window.
template <class Drive>
void windows_without_refactor(benchmark::State& state, ManualCircuit& run, Drive drive, const char* fault)
{
    run.start();
    run.window();
    run.window();
    const CircMatrix& matrix = *run.sim()->getMatrix();
    const std::uint64_t factors = matrix.getFactorCount();
    const std::uint64_t solves = matrix.getSolveCount();
    std::uint64_t n = 0;
    for (auto _ : state) {
        drive(n++);
        run.window();
    }
    if (matrix.getFactorCount() != factors) {
        state.SkipWithError(fault);
        return;
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solves_per_window"] =
        static_cast<double>(matrix.getSolveCount() - solves) / static_cast<double>(state.iterations());
}

}  // namespace bench
