// Wave generators playing WAV files in real-time runs as the host sees them:
// the levels that probes on their 1 kOhm loads record, the log lines of the
// files that do not load, and "File" set during a run. The files are
// written by the test into a folder of its own and named by absolute paths
// (a host's circuit text has no folder of its own).
//
// Runs use 1 ms step windows at a high speed setting; frames are awaited
// with generous time-outs and never timed.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "common/Eventually.h"
#include "common/WavFile.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
namespace fs = std::filesystem;
using nlohmann::json;
using wav_test::Wav;

constexpr std::uint64_t kWindow = kMillisecondWindow;
constexpr std::uint64_t kPeriod = 10000000000;  // 100 Hz

// A "Wav" generator of semi-amplitude 2.5 V playing `file`, loaded with
// 1 kOhm and probed (record "<id>-outnod").
std::string player(const std::string& id, const fs::path& file)
{
    return circuit_item("WaveGen", id,
                        "Wave_Type=\"Wav\" File=\"" + file.string() + "\" Always_On=\"true\" Semi_Ampli=\"2.5\"")
           + circuit_item("Resistor", "R-" + id, "Resistance=\"1000\"") + circuit_item("Ground", "G-" + id)
           + circuit_item("Probe", id, "voltMes=\"outnod\"")
           + circuit_wire("C1-" + id, id + "-outnod", "R-" + id + "-lPin")
           + circuit_wire("C2-" + id, "R-" + id + "-rPin", "G-" + id + "-Gnd");
}

std::string quoted(const fs::path& path)
{
    std::ostringstream out;
    out << path;
    return out.str();
}

Wav at_100_hz(std::string data)
{
    Wav w;
    w.rate = 100;
    w.data = std::move(data);
    return w;
}

class WavFileRun : public tarnek_test::ProbeRunTest
{
protected:
    fs::path write(const Wav& w, const std::string& name)
    {
        const fs::path path = files.path() / name;
        w.write(path);
        return path;
    }

    // From the first event (one period after the start) on, sample n of
    // the table plays through period n + 1, in a loop.
    void expectPlays(const std::string& id, const std::vector<double>& volts)
    {
        int checked = 0;
        for (const Sample& s : samples[id + "-outnod"]) {
            if (s.time < 1 + kPeriod)
                continue;
            ASSERT_NEAR(s.value, volts[((s.time - 1) / kPeriod - 1) % volts.size()], 1e-6)
                << id << " at " << s.time << " ps";
            ++checked;
        }
        EXPECT_GT(checked, 50) << id;
    }

    void expectConstant(const std::string& id)
    {
        const Samples& list = samples[id + "-outnod"];
        ASSERT_FALSE(list.empty()) << id;
        for (const Sample& s : list) {
            ASSERT_TRUE(std::isfinite(s.value)) << id << " at " << s.time;
            ASSERT_EQ(s.value, list.front().value) << id << " at " << s.time;
        }
    }

    TempFolder files;
};

TEST_F(WavFileRun, GeneratorsPlayTheirFilesAndTheOthersHoldALevel)
{
    const fs::path pcm16 = write(at_100_hz(wav_test::pcm16({32767, 0, -32768, 16384})), "pcm16.wav");
    Wav odd = at_100_hz(wav_test::pcm8({255, 0, 128}));
    odd.bits = 8;
    odd.chunks = {{"odd ", "abc"}};
    const fs::path pcm8 = write(odd, "pcm8.wav");
    Wav stereo = at_100_hz(wav_test::float32({-1, 7, 0, 7, 0.5f, 7}));
    stereo.format = 3;
    stereo.bits = 32;
    stereo.channels = 2;
    const fs::path floats = write(stereo, "float.wav");
    Wav claims = at_100_hz(wav_test::pcm16({32767, -32768, 0}));
    claims.dataSize = 1000;
    const fs::path shortData = write(claims, "short.wav");
    Wav deep = at_100_hz(std::string(9, '\0'));
    deep.bits = 24;
    const fs::path pcm24 = write(deep, "pcm24.wav");
    Wav none = at_100_hz(wav_test::pcm16({1}));
    none.channels = 0;
    none.blockAlign = 2;
    const fs::path noChannels = write(none, "none.wav");
    const fs::path missing = files.path() / "missing.wav";
    const fs::path folder = files.path() / "folder.wav";
    fs::create_directory(folder);

    const std::string circuit =
        circuit_header(kWindow, kFastSpeed) + player("WaveGen-1", pcm16) + player("WaveGen-2", pcm8)
        + player("WaveGen-3", floats) + player("WaveGen-4", shortData) + player("WaveGen-5", pcm24)
        + player("WaveGen-6", noChannels) + player("WaveGen-7", missing) + player("WaveGen-8", folder);
    for (int n = 1; n <= 8; ++n)
        samples["WaveGen-" + std::to_string(n) + "-outnod"];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1 + 10 * kPeriod);

    const double half = 5 * 32768.0 / 65535;  // a raw 0 of a 16-bit file
    expectPlays("WaveGen-1", {5, half, 0, 5 * 49152.0 / 65535});
    expectPlays("WaveGen-2", {5, 0, 5 * 128.0 / 255});
    expectPlays("WaveGen-3", {0, 2.5, 3.75});
    expectPlays("WaveGen-4", {5, 0, half});
    for (const char* id : {"WaveGen-5", "WaveGen-6", "WaveGen-7", "WaveGen-8"})
        expectConstant(id);

    EXPECT_TRUE(logHas("WaveGen::setFile Success Loaded wav file:\n" + quoted(pcm16) + "\n"));
    EXPECT_TRUE(logHas("WaveGen::setFile Warning: Section not supported: odd \n"));
    EXPECT_TRUE(logHas("WaveGen::setFile Error: PCM format3bytes"));
    EXPECT_TRUE(logHas("WaveGen::setFile Error reading wav file:\n" + quoted(noChannels) + "\n"));
    EXPECT_TRUE(logHas("WaveGen::setFile Error: file doesn't exist:\n" + quoted(missing) + "\n"));
    EXPECT_TRUE(logHas("WaveGen::setFile Could not open:\n" + quoted(folder) + "\n"));
}

// "File" during a run stops it and loads the file; a FIFO is refused at
// once (opening it would wait for a writer) and the next circuit runs.
TEST_F(WavFileRun, AFileDuringARunStopsItAndAFifoIsRefusedAtOnce)
{
    const fs::path first = write(at_100_hz(wav_test::pcm16({32767, 0})), "first.wav");
    const fs::path second = write(at_100_hz(wav_test::pcm16({-32768})), "second.wav");
    samples["WaveGen-1-outnod"];
    ASSERT_TRUE(host->send(start_message(circuit_header(kWindow, kFastSpeed) + player("WaveGen-1", first))));
    collectUntil(1 + 3 * kPeriod);

    ASSERT_TRUE(host->send(update_message("WaveGen-1", "File", second.string())));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    ASSERT_TRUE(host->drainUntilQuiet());
    EXPECT_TRUE(host->quietFor(std::chrono::milliseconds(300)));
    EXPECT_TRUE(eventually([&] { return logHas("WaveGen::setFile Success Loaded wav file:\n" + quoted(second)); }));

    const fs::path fifo = files.path() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    samples.clear();
    samples["WaveGen-2-outnod"];
    ASSERT_TRUE(host->send(start_message(circuit_header(kWindow, kFastSpeed) + player("WaveGen-2", fifo))));
    collectUntil(1 + 2 * kPeriod);
    expectConstant("WaveGen-2");
    EXPECT_TRUE(logHas("WaveGen::setFile Could not open:\n" + quoted(fifo) + "\n"));
}

}  // namespace
