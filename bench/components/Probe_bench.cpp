// What probes cost a busy run:
//
//   BM_RippleCounterProbes/<n>  a 16-bit ripple counter of T flip-flops
//                               clocked at 1 MHz, stepped window after
//                               window as fast as the machine goes, with n
//                               probes: one on the first flip-flop's Q that
//                               samples every output point and, for n > 1,
//                               n - 1 more on the flip-flops' !Q outputs that
//                               sample every 10,000th ("Speed" 10001: the
//                               first sample at the 10,001st call, then one
//                               every 10,000). sim_s_per_cpu_s is simulated
//                               time per CPU-second (compare /1 with /17),
//                               points_per_window the output points of a
//                               window.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "BenchCircuit.h"
#include "RippleCounter.h"

namespace {

constexpr double kClockHz = 1e6;

std::string probed_counter(int probes)
{
    std::string text = bench::header(1000000)
                       + bench::item("Clock", "Clock-1", "Running=\"true\" Freq=\"1 MHz\" Voltage=\"5\"")
                       + bench::ripple_counter("Clock-1-outnod");
    // A probe's rings are named "<probe id>-<voltMes>": the probes take the
    // ids of the flip-flops they watch.
    text += bench::item("Probe", bench::ripple_flip_flop(0), "voltMes=\"out0\"");
    for (int k = 1; k < probes; ++k)
        text += bench::item("Probe", bench::ripple_flip_flop((k - 1) % bench::kRippleBits),
                            "Speed=\"10001\" voltMes=\"out1\"");
    return text;
}

void BM_RippleCounterProbes(benchmark::State& state)
{
    bench::ManualCircuit c(probed_counter(static_cast<int>(state.range(0))));
    c.start();
    c.window();
    const std::uint64_t before = c.sim()->getSimTime();
    const std::uint64_t pointsBefore = c.sim()->outputPoints();
    const std::uint32_t first = bench::ripple_count(c);  // every run starts in a random state
    for (auto _ : state)
        c.window();
    const double simulated = static_cast<double>(c.sim()->getSimTime() - before) * 1e-12;
    // The counter went on counting: as many edges as the clock gave, give
    // or take the one at either end.
    const std::uint32_t mask = (1u << bench::kRippleBits) - 1;
    const auto edges = static_cast<std::uint32_t>(static_cast<std::uint64_t>(simulated * kClockHz) & mask);
    const std::uint32_t counted = (bench::ripple_count(c) - first) & mask;
    if (((counted - edges + 1) & mask) > 2)
        state.SkipWithError("the counter's outputs do not show the clock's edges");
    state.counters["sim_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["points_per_window"] =
        static_cast<double>(c.sim()->outputPoints() - pointsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RippleCounterProbes)->Arg(1)->Arg(17)->Unit(benchmark::kMicrosecond);

}  // namespace
