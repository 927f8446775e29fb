// One analysis request end to end, as the host sees it: the request goes to
// a running engine over WebSocket, which runs it in its analysis worker
// (kept ready) and answers; the reply has arrived when the time stops. Next
// to it, the same libngspice's own run of the netlist in this process
// (load, run; no reply) and ngspice's command-line program in batch mode.
// The ratios of the round trip to both are printed at the end.
//
// A transient of about 100,000 points.

#include "ngspice/NgSpiceCircuit.h"
#include "ngspice/NgSpiceLibrary.h"
#include "support/AnalysisHost.h"
#include "utils/utils.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A 10 kHz sine across a resistor, 10 ns steps over 1 ms: 100,001 points.
const char* const netlist =
    "bench\n"
    "V1 wave 0 SIN(0 1 10k)\n"
    "R1 wave 0 1k\n"
    ".tran 10n 1m 0 10n\n"
    ".end\n";

const char* const round_trip = "BM_EngineRoundTrip";
const char* const own_run = "BM_LibraryOwnRun";
const char* const batch_run = "BM_NgspiceBatch";

void BM_EngineRoundTrip(benchmark::State& state)
{
    tarnek_test::AnalysisHost host;
    host.addProbe("wave");
    host.runText(netlist);  // the first run also starts the next worker
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::string> reply = host.runText(netlist);
        if (!reply) {
            state.SkipWithError("no reply");
            break;
        }
        bytes = reply->size();
        state.PauseTiming();
        // The next worker gets ready while the host looks at the reply.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// The library in this process with the bridge's callbacks (no analysis
// kind: they record nothing): load the circuit, run it.
void BM_LibraryOwnRun(benchmark::State& state)
{
    if (!prepare_ngspice()) {
        state.SkipWithError("ngspice could not be loaded");
        return;
    }
    NgSpiceLibrary& library = NgSpiceLibrary::instance();
    std::vector<std::string> lines = split_string(netlist, '\n');
    for (auto _ : state) {
        std::vector<char*> array;
        for (std::string& line : lines)
            array.push_back(line.data());
        array.push_back(nullptr);
        library.circ(array.data());
        library.command("run");
        state.PauseTiming();
        library.command("destroy all");
        library.command("remcirc");
        state.ResumeTiming();
    }
}

// `ngspice -b -r out.raw bench.cir`: its own program, writing its raw file.
void BM_NgspiceBatch(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarnek-ngspice-bench";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "bench.cir").string();
    const std::string output = (folder / "bench.raw").string();
    std::ofstream(input) << netlist;
    std::vector<char*> argv = {const_cast<char*>("ngspice"),     const_cast<char*>("-b"),
                               const_cast<char*>("-r"),          const_cast<char*>(output.c_str()),
                               const_cast<char*>(input.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawnp(&pid, "ngspice", &quiet, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid
            || status != 0) {
            state.SkipWithError("ngspice -b failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_EngineRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_LibraryOwnRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_NgspiceBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Keeps each benchmark's time (the median when repeated) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                if (median || times_.count(name) == 0 || !medians_[name])
                    times_[name] = run.GetAdjustedRealTime();
            medians_[name] = medians_[name] || median;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(std::ostream& out) const
    {
        out << "cores: " << std::thread::hardware_concurrency() << "\n";
        if (times_.count(round_trip) != 0 && times_.count(own_run) != 0)
            out << "round trip / library's own run: " << times_.at(round_trip) / times_.at(own_run) << "\n";
        if (times_.count(round_trip) != 0 && times_.count(batch_run) != 0)
            out << "round trip / ngspice -b: " << times_.at(round_trip) / times_.at(batch_run) << "\n";
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The library's run logs every ngspice console line: nowhere here.
    std::ostream results(std::cout.rdbuf());
    std::ostream problems(std::cerr.rdbuf());
    NullBuffer nowhere;
    std::streambuf* const out = std::cout.rdbuf(&nowhere);
    std::streambuf* const err = std::cerr.rdbuf(&nowhere);

    RatioReporter reporter;
    reporter.SetOutputStream(&results);
    reporter.SetErrorStream(&problems);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The standard streams get their own buffers back before anything at
    // exit writes to them.
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    reporter.printRatios(std::cout);
    return 0;
}
