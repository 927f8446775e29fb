#pragma once

// Circuits for the component benchmarks: built from circuit text and
// stepped by hand (the kernel's manual mode, one step window per batch),
// with the console kept quiet.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "kernel/CircMatrix.h"
#include "kernel/Simulator.h"

namespace bench_circuit {

inline std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

inline std::string wire(const std::string& from, const std::string& to)
{
    static int count = 0;
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(++count) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

// A started run of the items, stepped by hand.
class Run
{
public:
    explicit Run(const std::string& items)
    {
        StdoutCapture out;
        m_circuit = std::make_unique<Circuit>(
            "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
            "reaStep=\"1000000\" animate=\"0\" >\n"
            + items);
        sim()->setManualTicks(true);
        sim()->setWallClock([] { return std::int64_t{1000}; });
        sim()->startSim(false);
    }

    ~Run()
    {
        StdoutCapture out;
        sim()->stopSim();
        m_circuit.reset();
    }

    Simulator* sim() const { return m_circuit->getSimulator(); }
    Circuit* circuit() const { return m_circuit.get(); }
    std::uint64_t solves() const { return sim()->getMatrix()->getSolveCount(); }

    // The host's property update.
    void set(const std::string& id, const std::string& property, const std::string& value)
    {
        m_circuit->setAttribute({id, property, value});
    }

    void window() { sim()->runCircuit(); }

private:
    std::unique_ptr<Circuit> m_circuit;
};

// The benchmark loop: every iteration lets `drive` change the circuit (it
// gets the iteration's number) and runs one step window. Reports the
// windows and the matrix solves (the passes of the non-linear iteration)
// per CPU-second, and the solves per window.
template <class Drive>
void drive_windows(benchmark::State& state, Run& run, Drive drive)
{
    run.window();
    const std::uint64_t before = run.solves();
    std::uint64_t n = 0;
    for (auto _ : state) {
        drive(n++);
        run.window();
    }
    const double solves = static_cast<double>(run.solves() - before);
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solves_per_cpu_s"] = benchmark::Counter(solves, benchmark::Counter::kIsRate);
    state.counters["solves_per_window"] = solves / static_cast<double>(state.iterations());
}

}  // namespace bench_circuit
