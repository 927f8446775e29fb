// Loading circuit texts of junctions and wires, and building the nodes of
// the loaded circuit at a run start. Run by hand from <build>/bin.

#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "kernel/Simulator.h"

namespace {

// A chain of junctions: each joined to the next by one wire and to a
// branch junction of its own by another. After the load the branches
// dissolve (one wire each), and so do the two chain ends (two wires each);
// the inner chain junctions stay, joined into one electrical node.
std::string junction_chain(int count)
{
    std::ostringstream text;
    text << "<circuit version=\"111\" rev=\"1909\" NLsteps=\"100000\" reaStep=\"1000000\" >\n";
    // The chain first: junctions are tidied in line order, so each chain
    // junction still has its three wires when its turn comes.
    for (int i = 0; i < count; ++i)
        text << "<item itemtype=\"Node\" CircId=\"J-" << i << "\" Num=\"3\" />\n";
    for (int i = 0; i < count; ++i)
        text << "<item itemtype=\"Node\" CircId=\"B-" << i << "\" Num=\"3\" />\n";
    for (int i = 0; i + 1 < count; ++i)
        text << "<item itemtype=\"Connector\" uid=\"W-" << i << "\" startpinid=\"J-" << i << "-1\" endpinid=\"J-"
             << i + 1 << "-0\" />\n";
    for (int i = 0; i < count; ++i)
        text << "<item itemtype=\"Connector\" uid=\"V-" << i << "\" startpinid=\"J-" << i << "-2\" endpinid=\"B-" << i
             << "-0\" />\n";
    return text.str();
}

// The engine's progress and error lines stay out of the benchmark output.
struct QuietStreams
{
    StdoutCapture out;
    StderrCapture err;
};

void BM_LoadJunctionChain(benchmark::State& state)
{
    const std::string text = junction_chain(static_cast<int>(state.range(0)));
    QuietStreams quiet;
    for (auto _ : state) {
        Circuit circuit(text);
        benchmark::DoNotOptimize(circuit.getConnectors().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadJunctionChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CreateNodes(benchmark::State& state)
{
    QuietStreams quiet;
    Circuit circuit(junction_chain(static_cast<int>(state.range(0))));
    for (auto _ : state)
        circuit.getSimulator()->createNodes();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateNodes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
