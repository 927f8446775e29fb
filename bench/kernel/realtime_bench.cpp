// Real-time runs of whole circuits through a real Circuit and Simulator, as
// the engine runs them for the host. Run by hand from <build>/bin.
//
//   BM_FullSpeed/<circuit>   the run at its highest speed, on its own timer
//                            and step threads, for a while of wall time per
//                            iteration; windows_per_cpu_s counts the windows
//                            (reactive steps) done per second of CPU time of
//                            the whole process:
//                              0  LED + 220 Ohm on a fixed 5 V
//                              1  six RC sections + 220 Ohm + LED
//                              2  the same with a probe on the LED
//                              3  a 200-section RC ladder
//   BM_ResistorChain/<n>     a chain of n resistors between a rail and
//                            ground: loading its text, the start, the first
//                            batch (which factors the matrix), and the stop,
//                            each in seconds; peak_mb is the process's peak
//                            resident memory so far (run this one alone).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "kernel/CircMatrix.h"
#include "kernel/Simulator.h"

namespace {

std::string header()
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
           "reaStep=\"1000000\" animate=\"0\" >\n";
}

std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

std::string wire(int& count, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(++count) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

// A fixed 5 V source feeding `sections` RC sections (1 kOhm in series, a
// junction, 1 uF from it to a ground of its own), then, with `led`, 220 Ohm and an LED to ground;
// `probe` adds a probe on the LED's anode.
std::string rc_circuit(int sections, bool led, bool probe)
{
    int wires = 0;
    std::string text = header() + item("Fixed Voltage", "Fixed Voltage-1", "Voltage=\"5\" Out=\"true\"");
    std::string from = "Fixed Voltage-1-outnod";
    for (int i = 1; i <= sections; ++i) {
        const std::string r = "Resistor-" + std::to_string(i);
        const std::string c = "Capacitor-" + std::to_string(i);
        const std::string g = "Ground-" + std::to_string(i);
        const std::string j = "Node-" + std::to_string(i);
        text += item("Resistor", r, "Resistance=\"1 k\"") + item("Node", j, "Num=\"3\"")
                + item("Capacitor", c, "Capacitance=\"1 u\"") + item("Ground", g);
        text += wire(wires, from, r + "-lPin") + wire(wires, r + "-rPin", j + "-0") + wire(wires, j + "-1", c + "-lPin")
                + wire(wires, c + "-rPin", g + "-Gnd");
        from = j + "-2";
    }
    if (led) {
        text += item("Resistor", "Resistor-0", "Resistance=\"220\"") + item("Led", "Led-1", "Color=\"Red\"")
                + item("Ground", "Ground-0");
        text += wire(wires, from, "Resistor-0-lPin") + wire(wires, "Resistor-0-rPin", "Led-1-lPin")
                + wire(wires, "Led-1-rPin", "Ground-0-Gnd");
        if (probe)
            text += item("Probe", "Led-1", "voltMes=\"lPin\"");
    }
    return text;
}

std::string resistor_chain(int count)
{
    int wires = 0;
    std::string text = header() + item("Rail", "Rail-1", "Voltage=\"5\"") + item("Ground", "Ground-1");
    std::string from = "Rail-1-outnod";
    for (int i = 1; i <= count; ++i) {
        const std::string r = "Resistor-" + std::to_string(i);
        text += item("Resistor", r, "Resistance=\"1 k\"") + wire(wires, from, r + "-lPin");
        from = r + "-rPin";
    }
    return text + wire(wires, from, "Ground-1-Gnd");
}

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double now_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Peak resident memory of the process in MB (VmHWM).
double peak_mb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The engine's progress and error lines stay out of the benchmark output.
struct QuietStreams
{
    StdoutCapture out;
    StderrCapture err;
};

void BM_FullSpeed(benchmark::State& state)
{
    std::string text;
    switch (state.range(0)) {
    case 0:
        text = rc_circuit(0, true, false);
        break;
    case 1:
        text = rc_circuit(6, true, false);
        break;
    case 2:
        text = rc_circuit(6, true, true);
        break;
    default:
        text = rc_circuit(200, false, false);
        break;
    }
    QuietStreams quiet;
    Circuit circuit(text);
    Simulator* sim = circuit.getSimulator();
    sim->setSpeed(Simulator::kMaxSpeed);
    sim->startSim(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the first factorisation

    const std::uint64_t step = sim->getReactiveStep();
    std::uint64_t windows = 0;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const std::uint64_t t0 = sim->getSimTime();
        const double c0 = process_cpu_seconds();
        const double w0 = now_seconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        windows += (sim->getSimTime() - t0) / step;
        cpu += process_cpu_seconds() - c0;
        wall += now_seconds() - w0;
    }
    sim->stopSim();
    state.counters["nodes"] = static_cast<double>(sim->getNodeList().size());
    CircMatrix* matrix = sim->getMatrix();
    int largest = 0;
    for (int c = 0; c < matrix->getCircuitCount(); ++c)
        largest = std::max(largest, static_cast<int>(matrix->getCircuitNodes(c).size()));
    state.counters["blocks"] = matrix->getCircuitCount();
    state.counters["largest_block"] = largest;
    state.counters["windows_per_cpu_s"] = cpu > 0 ? static_cast<double>(windows) / cpu : 0;
    state.counters["windows_per_s"] = wall > 0 ? static_cast<double>(windows) / wall : 0;
    state.counters["cpu_load"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_FullSpeed)->DenseRange(0, 3)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ResistorChain(benchmark::State& state)
{
    const std::string text = resistor_chain(static_cast<int>(state.range(0)));
    QuietStreams quiet;
    double load = 0, start = 0, firstBatch = 0, stop = 0;
    for (auto _ : state) {
        double t = now_seconds();
        Circuit circuit(text);
        Simulator* sim = circuit.getSimulator();
        sim->setManualTicks(true);
        load += now_seconds() - t;
        t = now_seconds();
        sim->startSim(false);
        start += now_seconds() - t;
        t = now_seconds();
        sim->runCircuit();
        firstBatch += now_seconds() - t;
        t = now_seconds();
        sim->stopSim();
        stop += now_seconds() - t;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
    state.counters["load_s"] = load / n;
    state.counters["start_s"] = start / n;
    state.counters["first_batch_s"] = firstBatch / n;
    state.counters["stop_s"] = stop / n;
    state.counters["peak_mb"] = peak_mb();
}
BENCHMARK(BM_ResistorChain)->Arg(3000)->Arg(12000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
