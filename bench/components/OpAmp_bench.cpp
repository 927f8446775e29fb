// Cost of the operational amplifier's nudge-and-secant iteration.
//
//   BM_OpAmpGainStage  a non-inverting stage of gain two (1 kOhm / 1 kOhm
//                      feedback, 1 kOhm load, rails 0 and 5 V) whose input
//                      rail steps through a 50 Hz sine of 1 V amplitude
//                      around 1.2 V (20 steps a period, one per step
//                      window): every window settles the loop anew.
//                      Reported: step windows and matrix solves per
//                      CPU-second, and solves per window.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrivenWindows.h"
#include "properties/numberText.h"

namespace {

using bench::item;

std::string gain_stage()
{
    bench::Wires wire;
    return item("Rail", "Source", "Voltage=\"1.2\"") + item("opAmp", "OpAmp-1")
           + item("Resistor", "Rf", "Resistance=\"1 k\"") + item("Resistor", "Rg", "Resistance=\"1 k\"")
           + item("Resistor", "Load", "Resistance=\"1 k\"") + item("Ground", "Ground-1") + item("Ground", "Ground-2")
           + item("Node", "Node-1", "Num=\"3\"") + item("Node", "Node-2", "Num=\"3\"")
           + wire("Source-outnod", "OpAmp-1-inputNinv") + wire("OpAmp-1-output", "Node-1-0")
           + wire("Node-1-1", "Load-lPin") + wire("Load-rPin", "Ground-1-Gnd") + wire("Node-1-2", "Rf-lPin")
           + wire("Rf-rPin", "Node-2-0") + wire("Node-2-1", "OpAmp-1-inputInv") + wire("Node-2-2", "Rg-lPin")
           + wire("Rg-rPin", "Ground-2-Gnd");
}

void BM_OpAmpGainStage(benchmark::State& state)
{
    std::vector<std::string> sine;
    for (int i = 0; i < 20; ++i)
        sine.push_back(format_double(1.2 + std::sin(2 * M_PI * i / 20)));
    bench::ManualCircuit run(bench::header(1000000) + gain_stage());
    bench::drive_windows(state, run, [&](std::uint64_t n) { run.set("Source", "Voltage", sine[n % sine.size()]); });
}
BENCHMARK(BM_OpAmpGainStage);

}  // namespace
