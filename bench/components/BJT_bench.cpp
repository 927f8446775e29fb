// Cost of the bipolar transistor's non-linear iteration.
//
//   BM_BJTSwitch  a transistor switch whose base rail alternates between 0 V
//                 and 5 V every step window (10 kOhm into the base, 1 kOhm
//                 collector load from 5 V): each window settles the
//                 transistor anew from the other end of its range. Reported:
//                 step windows and matrix solves (non-linear passes) per
//                 CPU-second, and solves per window.

#include <benchmark/benchmark.h>

#include <string>

#include "DrivenWindows.h"

namespace {

using bench::item;

std::string bjt_switch()
{
    bench::Wires wire;
    return item("Rail", "Base", "Voltage=\"0\"") + item("Rail", "Supply", "Voltage=\"5\"")
           + item("Resistor", "Rb", "Resistance=\"10 k\"") + item("Resistor", "Rc", "Resistance=\"1 k\"")
           + item("BJT", "BJT-1") + item("Ground", "Ground-1") + wire("Base-outnod", "Rb-lPin")
           + wire("Rb-rPin", "BJT-1-base") + wire("Supply-outnod", "Rc-lPin") + wire("Rc-rPin", "BJT-1-collector")
           + wire("BJT-1-emiter", "Ground-1-Gnd");
}

void BM_BJTSwitch(benchmark::State& state)
{
    bench::ManualCircuit run(bench::header(1000000) + bjt_switch());
    bench::drive_windows(state, run, [&](std::uint64_t n) { run.set("Base", "Voltage", n % 2 == 0 ? "5" : "0"); });
}
BENCHMARK(BM_BJTSwitch);

}  // namespace
