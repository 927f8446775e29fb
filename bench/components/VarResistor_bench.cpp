// Step windows of a circuit of 100 dial parts (variable resistors,
// potentiometers, LDRs, thermistors, RTDs, strain gauges) in a chain from a
// 5 V rail to ground.
//
//   BM_DialPartsUnchanged  no value changes: no window may refactor the
//                          matrix (the benchmark fails itself if one does);
//   BM_DialPartsOneMoving  the host moves one part's value every window:
//                          one refactoring per window.

#include <benchmark/benchmark.h>

#include <string>

#include "PartBench.h"

namespace {

using part_bench::item;
using part_bench::SteppedCircuit;
using part_bench::wire;

constexpr int kParts = 100;

struct Part
{
    const char* type;
    const char* in;
    const char* out;
    const char* value;
};

const Part kKinds[] = {{"VarResistor", "-lPin", "-rPin", "Value_Ohm=\"100\""},
                       {"Potentiometer", "-PinA", "-PinB", "Value_Ohm=\"250\""},
                       {"LDR", "-lPin", "-rPin", "Lux=\"100\""},
                       {"Thermistor", "-lPin", "-rPin", "Temp=\"100\""},
                       {"RTD", "-lPin", "-rPin", "Temp=\"100\""},
                       {"Strain", "-lPin", "-rPin", "Force_N=\"100\""}};

std::string chain()
{
    std::string text = item("Rail", "Rail-1", "Voltage=\"5\"") + item("Ground", "Ground-1");
    std::string previous = "Rail-1-outnod";
    for (int i = 0; i < kParts; ++i) {
        const Part& kind = kKinds[i % 6];
        const std::string id = std::string(kind.type) + "-" + std::to_string(i);
        text += item(kind.type, id, kind.value) + wire(previous, id + kind.in);
        previous = id + kind.out;
    }
    return text + wire(previous, "Ground-1-Gnd");
}

void BM_DialPartsUnchanged(benchmark::State& state)
{
    SteppedCircuit circuit(chain());
    const std::uint64_t factorsBefore = circuit.matrix().getFactorCount();
    for (auto _ : state)
        circuit.window();
    if (circuit.matrix().getFactorCount() != factorsBefore) {
        state.SkipWithError("a window refactored although no value changed");
        return;
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DialPartsUnchanged);

void BM_DialPartsOneMoving(benchmark::State& state)
{
    SteppedCircuit circuit(chain());
    const std::uint64_t factorsBefore = circuit.matrix().getFactorCount();
    bool high = false;
    for (auto _ : state) {
        high = !high;
        circuit.set("VarResistor-0", "Value_Ohm", high ? "200" : "100");
        circuit.window();
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["factors_per_window"] = static_cast<double>(circuit.matrix().getFactorCount() - factorsBefore)
                                           / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DialPartsOneMoving);

}  // namespace
