// Throughput of the wave generator's WAV input:
//
//   BM_WavLoad      reading a one-minute 44.1 kHz 16-bit mono file into the
//                   sample table. Bytes are the file's.
//   BM_WavPlayback  "Wav" playing a 44.1 kHz table into 1 kOhm in 1 ms step
//                   windows: an event per sample, each one level, one
//                   current stamp and one re-solve. Items are events.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchCircuit.h"
#include "common/WavFile.h"
#include "components/passive/WaveGen.h"

namespace {

namespace fs = std::filesystem;

// A 441 Hz sine of `seconds` at 44.1 kHz, written into the temporary folder
// and removed with the object.
struct SineFile
{
    explicit SineFile(int seconds)
        : path(fs::temp_directory_path() / ("tarnek-bench-" + std::to_string(::getpid()) + ".wav"))
    {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * seconds));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(30000 * std::sin(2 * 3.14159265358979 * 441 * i / 44100.0));
        wav_test::Wav w;
        w.data = wav_test::pcm16(samples);
        w.write(path);
        bytes = static_cast<std::int64_t>(fs::file_size(path));
    }
    ~SineFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    fs::path path;
    std::int64_t bytes = 0;
};

WaveGen* generator(bench::ManualCircuit& c)
{
    return dynamic_cast<WaveGen*>(c.circuit()->getComponent("WaveGen-1"));
}

void BM_WavLoad(benchmark::State& state)
{
    SineFile file(60);
    bench::ManualCircuit c(bench::header(1000000) + bench::item("WaveGen", "WaveGen-1"));
    WaveGen* gen = generator(c);
    StdoutCapture out;
    StderrCapture err;
    for (auto _ : state) {
        gen->setFile(file.path.string());
        out.clear();
        err.clear();
    }
    if (gen->getSamples().size() != 44100u * 60)
        state.SkipWithError("the file did not load");
    state.SetBytesProcessed(file.bytes * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WavLoad)->Unit(benchmark::kMillisecond);

void BM_WavPlayback(benchmark::State& state)
{
    SineFile file(1);
    bench::ManualCircuit c(bench::header(1000000000)
                           + bench::item("WaveGen", "WaveGen-1",
                                         "Wave_Type=\"Wav\" Always_On=\"true\" File=\"" + file.path.string() + "\"")
                           + bench::load("1", "WaveGen-1-outnod"));
    c.start();
    c.window();
    const std::uint64_t before = c.sim()->getSimTime();
    for (auto _ : state)
        c.window();
    // One event per integer period of 1e12 / 44100 ps.
    const std::uint64_t events = (c.sim()->getSimTime() - before) / generator(c)->getPeriod();
    state.SetItemsProcessed(static_cast<std::int64_t>(events));
}
BENCHMARK(BM_WavPlayback);

}  // namespace
