// Throughput of the clock:
//
//   BM_ClockEvents  edges of a 1 MHz clock driving 1 kOhm, two per 1 us step
//                   window; each is one toggle, one current stamp and one
//                   re-solve. Items are edges.

#include <benchmark/benchmark.h>

#include "BenchCircuit.h"

namespace {

void BM_ClockEvents(benchmark::State& state)
{
    bench::ManualCircuit c(bench::header(1000000) + bench::item("Clock", "Clock-1", "Running=\"true\" Freq=\"1 MHz\"")
                           + bench::load("1", "Clock-1-outnod"));
    c.start();
    c.window();
    const std::uint64_t before = c.sim()->getSimTime();
    for (auto _ : state)
        c.window();
    // 1 MHz: an edge every 500000 ps.
    const std::uint64_t edges = (c.sim()->getSimTime() - before) / 500000;
    state.SetItemsProcessed(static_cast<std::int64_t>(edges));
}
BENCHMARK(BM_ClockEvents);

}  // namespace
