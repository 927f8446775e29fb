// Gate evaluations per CPU-second.
//
//   BM_BufferChainToggle  a chain of 1,000 buffers whose first input is
//                         toggled between step windows (manual ticks): every
//                         toggle makes each buffer evaluate once as the edge
//                         runs down the chain within one window.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/Circuit.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"

namespace {

constexpr int kChain = 1000;

std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

std::string wire(int n, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(n) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

std::string buffer_chain()
{
    std::string text = "<circuit reaStep=\"1000000\" >\n" + item("Rail", "Rail-1", "Voltage=\"0\"");
    for (int k = 0; k < kChain; ++k)
        text += item("Buffer", "B-" + std::to_string(k));
    text += wire(0, "Rail-1-outnod", "B-0-in0");
    for (int k = 1; k < kChain; ++k)
        text += wire(k, "B-" + std::to_string(k - 1) + "-out", "B-" + std::to_string(k) + "-in0");
    // The last output drives a load, so it has a node to read.
    text += item("Resistor", "Load-1", "Resistance=\"1000\"") + item("Ground", "Ground-1");
    text += wire(kChain, "B-" + std::to_string(kChain - 1) + "-out", "Load-1-lPin");
    return text + wire(kChain + 1, "Load-1-rPin", "Ground-1-Gnd");
}

// The engine's progress lines stay out of the benchmark's output.
class QuietStdout
{
public:
    QuietStdout() : m_old(std::cout.rdbuf(m_sink.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(m_old); }

private:
    std::ostringstream m_sink;
    std::streambuf* m_old;
};

void BM_BufferChainToggle(benchmark::State& state)
{
    QuietStdout quiet;
    auto circuit = std::make_unique<Circuit>(buffer_chain());
    Simulator* sim = circuit->getSimulator();
    sim->setManualTicks(true);
    sim->setWallClock([] { return std::int64_t{1000}; });
    sim->startSim(false);
    sim->runCircuit();
    bool high = false;
    for (auto _ : state) {
        high = !high;
        circuit->setAttribute({"Rail-1", "Voltage", high ? "5" : "0"});
        sim->runCircuit();
    }
    const eNode* last = circuit->getPin("B-" + std::to_string(kChain - 1) + "-out")->getNode();
    if (!last || (last->getVolt() > 2.5) != high)
        state.SkipWithError("the edge did not reach the end of the chain");
    state.counters["gate_evaluations"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChain, benchmark::Counter::kIsRate);
    sim->stopSim();
}
BENCHMARK(BM_BufferChainToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
