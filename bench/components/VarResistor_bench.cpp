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

#include "BenchCircuit.h"
#include "DrivenWindows.h"
#include "kernel/CircMatrix.h"

namespace {

using bench::item;
using bench::ManualCircuit;
using bench::wire;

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
    std::string text = bench::header(1000000) + item("Rail", "Rail-1", "Voltage=\"5\"") + item("Ground", "Ground-1");
    std::string previous = "Rail-1-outnod";
    for (int i = 0; i < kParts; ++i) {
        const Part& kind = kKinds[i % 6];
        const std::string id = std::string(kind.type) + "-" + std::to_string(i);
        text += item(kind.type, id, kind.value) + wire("Connector-" + std::to_string(i), previous, id + kind.in);
        previous = id + kind.out;
    }
    return text + wire("Connector-last", previous, "Ground-1-Gnd");
}

void BM_DialPartsUnchanged(benchmark::State& state)
{
    ManualCircuit circuit(chain());
    // The windows before the measured ones apply every part's value.
    bench::windows_without_refactor(
        state, circuit, [](std::uint64_t) {}, "a window refactored although no value changed");
}
BENCHMARK(BM_DialPartsUnchanged);

void BM_DialPartsOneMoving(benchmark::State& state)
{
    ManualCircuit circuit(chain());
    circuit.start();
    circuit.window();
    CircMatrix& matrix = *circuit.sim()->getMatrix();
    const std::uint64_t factorsBefore = matrix.getFactorCount();
    bool high = false;
    for (auto _ : state) {
        high = !high;
        circuit.set("VarResistor-0", "Value_Ohm", high ? "200" : "100");
        circuit.window();
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["factors_per_window"] =
        static_cast<double>(matrix.getFactorCount() - factorsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DialPartsOneMoving);

}  // namespace
