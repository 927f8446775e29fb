// Gate evaluations and step windows per CPU-second.
//
//   BM_BufferChainToggle  a chain of 1,000 buffers whose first input is
//                         toggled between step windows (manual ticks): every
//                         toggle makes each buffer evaluate once as the edge
//                         runs down the chain within one window.
//   BM_ChainBesideRing    the same chain beside a ring of three inverters
//                         (ring:1) or alone (ring:0), its input toggled before
//                         every window (toggled:1) or left alone (toggled:0);
//                         windows_per_cpu_s counts the windows done per
//                         CPU-second. The ring never settles: each settle goes
//                         round it until its pass limit ends it.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchCircuit.h"
#include "DrivenWindows.h"
#include "framework/Pin.h"
#include "kernel/eNode.h"

namespace {

constexpr int kChain = 1000;

// Three inverting buffers, each output on the next one's input.
std::string inverter_ring()
{
    std::string text;
    for (int k = 0; k < 3; ++k)
        text += bench::item("Buffer", "R-" + std::to_string(k), "Inverted=\"true\"");
    for (int k = 0; k < 3; ++k)
        text += bench::wire("Connector-r" + std::to_string(k), "R-" + std::to_string(k) + "-out",
                            "R-" + std::to_string((k + 1) % 3) + "-in0");
    return text;
}

std::string buffer_chain(bool ring = false)
{
    std::string text = bench::header(1000000) + bench::item("Rail", "Rail-1", "Voltage=\"0\"");
    for (int k = 0; k < kChain; ++k)
        text += bench::item("Buffer", "B-" + std::to_string(k));
    bench::Wires wire;
    text += wire("Rail-1-outnod", "B-0-in0");
    for (int k = 1; k < kChain; ++k)
        text += wire("B-" + std::to_string(k - 1) + "-out", "B-" + std::to_string(k) + "-in0");
    // The last output drives a load, so it has a node to read.
    return text + bench::load("1", "B-" + std::to_string(kChain - 1) + "-out") + (ring ? inverter_ring() : "");
}

// Fails the benchmark when the chain's end does not read `high`.
void expect_chain_end(benchmark::State& state, const bench::ManualCircuit& c, bool high)
{
    const eNode* last = c.circuit()->getPin("B-" + std::to_string(kChain - 1) + "-out")->getNode();
    if (!last || (last->getVolt() > 2.5) != high)
        state.SkipWithError("the edge did not reach the end of the chain");
}

void BM_BufferChainToggle(benchmark::State& state)
{
    bench::ManualCircuit c(buffer_chain());
    c.start();
    c.window();
    bool high = false;
    for (auto _ : state) {
        high = !high;
        c.set("Rail-1", "Voltage", high ? "5" : "0");
        c.window();
    }
    expect_chain_end(state, c, high);
    state.counters["gate_evaluations"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChain, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BufferChainToggle)->Unit(benchmark::kMicrosecond);

void BM_ChainBesideRing(benchmark::State& state)
{
    const bool toggled = state.range(1) != 0;
    bench::ManualCircuit c(buffer_chain(state.range(0) != 0));
    bool high = false;
    bench::drive_windows(state, c, [&](std::uint64_t) {
        if (!toggled)
            return;
        high = !high;
        c.set("Rail-1", "Voltage", high ? "5" : "0");
    });
    expect_chain_end(state, c, high);
}
BENCHMARK(BM_ChainBesideRing)
    ->ArgNames({"ring", "toggled"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
