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
#include "components/logic/FlipFlopBase.h"
#include "framework/IoPin.h"

namespace {

constexpr int kBits = 16;

std::string ff(int k)
{
    return "F-" + std::to_string(k);
}

std::string ripple_counter()
{
    std::string text = bench::header(1000000) + bench::item("Rail", "Rail-clock", "Voltage=\"0\"");
    for (int k = 0; k < kBits; ++k) {
        // A pin takes one wire: every T input gets a rail of its own.
        const std::string t = "Rail-T" + std::to_string(k);
        text += bench::item("FlipFlopT", ff(k), "UseRS=\"false\"") + bench::item("Rail", t, "Voltage=\"5\"");
        text += bench::wire("Connector-T" + std::to_string(k), t + "-outnod", ff(k) + "-in0");
        const std::string clock = k == 0 ? "Rail-clock-outnod" : ff(k - 1) + "-out1";
        text += bench::wire("Connector-C" + std::to_string(k), clock, ff(k) + "-in3");
    }
    return text;
}

// The count that the Q outputs show, bit k from flip-flop k.
std::uint32_t count_of(bench::ManualCircuit& c)
{
    std::uint32_t value = 0;
    for (int k = 0; k < kBits; ++k) {
        auto* f = dynamic_cast<FlipFlopBase*>(c.circuit()->getComponent(ff(k)));
        if (f && f->getOutPins()[0]->getOutState())
            value |= 1u << k;
    }
    return value;
}

void BM_RippleCounter16(benchmark::State& state)
{
    bench::ManualCircuit c(ripple_counter());
    c.start();
    c.window();
    // Every run starts in a random state: count on from the one drawn.
    std::uint32_t value = count_of(c);
    std::int64_t changes = 0;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        c.circuit()->setAttribute({"Rail-clock", "Voltage", high ? "5" : "0"});
        c.window();
        if (high) {
            const std::uint32_t next = (value + 1) & ((1u << kBits) - 1);
            changes += 2 * static_cast<std::int64_t>(std::bitset<kBits>(value ^ next).count());
            value = next;
        }
    }
    if (count_of(c) != value)
        state.SkipWithError("the counter's outputs do not show the edges counted");
    state.counters["output_changes"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RippleCounter16)->Unit(benchmark::kMicrosecond);

}  // namespace
