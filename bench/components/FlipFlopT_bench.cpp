// Flip-flop output changes per CPU-second:
//
//   BM_RippleCounter16  a 16-bit ripple counter of T flip-flops (T high,
//                       set and reset unused), each !Q clocking the next,
//                       whose first clock is a rail toggled between step
//                       windows (manual ticks). Every rising edge counts Q
//                       up by one; each flipped bit is two output changes
//                       (Q and !Q), all within the window.

#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdint>
#include <string>

#include "BenchCircuit.h"
#include "RippleCounter.h"

namespace {

std::string ripple_counter()
{
    return bench::header(1000000) + bench::item("Rail", "Rail-clock", "Voltage=\"0\"")
           + bench::ripple_counter("Rail-clock-outnod");
}

void BM_RippleCounter16(benchmark::State& state)
{
    bench::ManualCircuit c(ripple_counter());
    c.start();
    c.window();
    // Every run starts in a random state: count on from the one drawn.
    std::uint32_t value = bench::ripple_count(c);
    std::int64_t changes = 0;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        c.circuit()->setAttribute({"Rail-clock", "Voltage", high ? "5" : "0"});
        c.window();
        if (high) {
            const std::uint32_t next = (value + 1) & ((1u << bench::kRippleBits) - 1);
            changes += 2 * static_cast<std::int64_t>(std::bitset<bench::kRippleBits>(value ^ next).count());
            value = next;
        }
    }
    if (bench::ripple_count(c) != value)
        state.SkipWithError("the counter's outputs do not show the edges counted");
    state.counters["output_changes"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RippleCounter16)->Unit(benchmark::kMicrosecond);

}  // namespace
