// One analysis request end to end (prepare, run, collect, build the reply
// text) for a transient of about 100,000 points, next to ngspice's own run
// of the same netlist, so that the bridge's overhead shows as a ratio.
//
// The engine logs every ngspice console line; the log goes to a null stream
// here so that only the benchmark results are printed.

#include "ngspice/NgSpiceLibrary.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/analysisRequest.h"
#include "ngspice/bridgeRunState.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// A 10 kHz sine across a resistor, 10 ns steps over 1 ms: 100,001 points.
const char* const netlist =
    "bench\n"
    "V1 wave 0 SIN(0 1 10k)\n"
    "R1 wave 0 1k\n"
    ".tran 10n 1m 0 10n\n"
    ".end\n";

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void BM_AnalysisRequest(benchmark::State& state)
{
    add_probe_node("wave", analog_probe, 0, 0);
    std::size_t points = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const AnalysisOutcome outcome = run_analysis(netlist);
        const std::string text = reply_text(outcome.reply);
        bytes = text.size();
        points = outcome.reply.at("ngspiceWaveVector").at(0).at("voltData").size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// ngspice alone: load, run on this thread, clear. The bridge's callbacks
// stay registered (ngspice is initialised once per load), but no analysis
// kind is set, so they record nothing.
void BM_NgspiceOwnRun(benchmark::State& state)
{
    run_analysis(netlist);  // loads and initialises the library
    NgSpiceLibrary& library = NgSpiceLibrary::instance();
    std::vector<std::string> lines = lines_of(netlist);
    for (auto _ : state) {
        run_state().analysis_kind = ANALYSIS_NONE;
        run_state().probe_names.clear();
        std::vector<char*> array;
        for (std::string& line : lines)
            array.push_back(line.data());
        array.push_back(nullptr);
        library.circ(array.data());
        library.command("run");
        library.command("destroy all");
        library.command("remcirc");
    }
}

BENCHMARK(BM_AnalysisRequest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NgspiceOwnRun)->Unit(benchmark::kMillisecond)->UseRealTime();

class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::ostream results(std::cout.rdbuf());
    std::ostream problems(std::cerr.rdbuf());
    NullBuffer nowhere;
    std::cout.rdbuf(&nowhere);
    std::cerr.rdbuf(&nowhere);

    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&results);
    reporter.SetErrorStream(&problems);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
