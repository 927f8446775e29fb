// Gate evaluations per CPU-second.
//
//   BM_BufferChainToggle  a chain of 1,000 buffers whose first input is
//                         toggled between step windows (manual ticks): every
//                         toggle makes each buffer evaluate once as the edge
//                         runs down the chain within one window.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchCircuit.h"
#include "framework/Pin.h"
#include "kernel/eNode.h"

namespace {

constexpr int kChain = 1000;

std::string connector(int n)
{
    return "Connector-" + std::to_string(n);
}

std::string buffer_chain()
{
    std::string text = bench::header(1000000) + bench::item("Rail", "Rail-1", "Voltage=\"0\"");
    for (int k = 0; k < kChain; ++k)
        text += bench::item("Buffer", "B-" + std::to_string(k));
    text += bench::wire(connector(0), "Rail-1-outnod", "B-0-in0");
    for (int k = 1; k < kChain; ++k)
        text += bench::wire(connector(k), "B-" + std::to_string(k - 1) + "-out", "B-" + std::to_string(k) + "-in0");
    // The last output drives a load, so it has a node to read.
    return text + bench::load("1", "B-" + std::to_string(kChain - 1) + "-out");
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
    const eNode* last = c.circuit()->getPin("B-" + std::to_string(kChain - 1) + "-out")->getNode();
    if (!last || (last->getVolt() > 2.5) != high)
        state.SkipWithError("the edge did not reach the end of the chain");
    state.counters["gate_evaluations"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChain, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BufferChainToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
