// The wave generator's WAV input: what each file gives (log lines, sample
// table, frequency), where a name is looked for, which names are not
// opened, and how the table plays. Files are written into a folder of the
// test's own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestNames.h"
#include "common/WavFile.h"
#include "components/passive/SourceTrace.h"
#include "components/passive/WaveGen.h"

namespace {

namespace fs = std::filesystem;
using namespace part_test;
using wav_test::make;
using wav_test::Wav;

// A folder of the test's own under the system's temporary folder.
class WavFolder
{
public:
    WavFolder()
    {
        // The process id and a per-process counter give every folder a distinct name. This holds
        // both between test processes running at the same time and between folders within one
        // process.
        const std::string name = "tarnek-wav-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++);
        m_path = fs::temp_directory_path() / name;
        fs::create_directories(m_path);
    }
    ~WavFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    // Declaring the counter inline lets it be defined inside the class.
    static inline int s_count = 0;
    fs::path m_path;
};

fs::path write_wav(const WavFolder& folder, const Wav& w, const std::string& name = "case.wav")
{
    // The name may include a subfolder, which must already exist.
    const fs::path path = folder.path() / name;
    w.write(path);
    return path;
}

// The quoted form the log lines give a path.
std::string quoted(const fs::path& path)
{
    std::ostringstream out;
    // A filesystem path written to a stream comes out in std::quoted form.
    out << path;
    return out.str();
}

std::string replace_path(std::string text, const fs::path& path)
{
    // Only the first '@' is replaced, and text without one is returned unchanged.
    const std::size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, quoted(path));
}

// 8-bit 0, 255, 0 at 8000 Hz: loaded before each case, so a file that
// fails shows that it left this table and frequency alone.
Wav baseline()
{
    // 8-bit samples over 0 to 255 become the table 0, 1, 0 given in kBaseline.
    Wav w;
    w.bits = 8;
    w.rate = 8000;
    w.data = wav_test::pcm8({0, 255, 0});
    return w;
}
const std::vector<double> kBaseline = {0, 1, 0};

class WavInput : public ::testing::Test
{
protected:
    // The circuit holds one wave generator, which is looked up once for each test.
    WavInput() : c(item("WaveGen", "WaveGen-1")), gen(c.get<WaveGen>("WaveGen-1")) {}

    fs::path write(const Wav& w, const std::string& name = "case.wav") { return write_wav(folder, w, name); }

    // Loads the baseline, then `name`, and returns what the second load
    // wrote on standard output and standard error.
    std::pair<std::string, std::string> loadAfterBaseline(const std::string& name)
    {
        StdoutCapture out;
        StderrCapture err;
        // The baseline is written into the same folder, and its load is checked to succeed before
        // the load under test.
        gen->setFile(write(baseline(), "baseline.wav").string());
        EXPECT_EQ(gen->getSamples(), kBaseline);
        // Clearing both captures drops the baseline's own log lines.
        out.clear();
        err.clear();
        gen->setFile(name);
        return {out.text(), err.text()};
    }

    WavFolder folder;
    PartCircuit c;
    WaveGen* gen;
};

struct FileCase
{
    const char* name;
    Wav wav;
    const char* out;  // '@' stands for the quoted path
    const char* err;
    bool loads;
    std::vector<double> table;
    // This is the expected frequency in Hz when the file loads.
    double freq;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// '@' marks the spot where replace_path puts the quoted path.
const char* const kSuccess = "WaveGen::setFile Success Loaded wav file:\n@\n";
const char* const kPcm16 = "WaveGen::setFile Audio format: PCM16bits1Channels";
const char* const kReadError = "WaveGen::setFile Error reading wav file:\n@\n";

class WavFiles : public WavInput, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(WavFiles, LogLinesTableAndFrequency)
{
    const FileCase& k = GetParam();
    const fs::path path = write(k.wav);
    // The file is named by its full path, so the circuit's own file location plays no part.
    const auto [out, err] = loadAfterBaseline(path.string());
    EXPECT_EQ(out, replace_path(k.out, path));
    EXPECT_EQ(err, replace_path(k.err, path));
    // A file that fails to load leaves the baseline table and its 8000 Hz in place.
    const std::vector<double>& expected = k.loads ? k.table : kBaseline;
    ASSERT_EQ(gen->getSamples().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(gen->getSamples()[i], expected[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(gen->getFreq(), k.loads ? k.freq : 8000.0);
    // The name is kept whether or not the file loaded.
    EXPECT_EQ(gen->getFile(), path.string());
}

INSTANTIATE_TEST_SUITE_P(
    WaveGen, WavFiles,
    ::testing::Values(
        FileCase{"Pcm16",
                 make([](Wav& w) {
                     // 16-bit samples map as (s + 32768) / 65535: -32768 gives 0, 0 gives 32768 /
                     // 65535, and 32767 gives 1. For PCM, the format line goes to standard error
                     // and the success line to standard output.
                     w.data = wav_test::pcm16({-32768, 0, 32767});
                 }),
                 kSuccess,
                 kPcm16,
                 true,
                 {0, 32768.0 / 65535, 1},
                 44100},
        FileCase{"Pcm8",
                 make([](Wav& w) {
                     // 8-bit samples map as s / 255, and the file's rate of 11025 becomes the
                     // frequency.
                     w.bits = 8;
                     w.rate = 11025;
                     w.data = wav_test::pcm8({0, 128, 255});
                 }),
                 kSuccess,
                 "WaveGen::setFile Audio format: PCM8bits1Channels",
                 true,
                 {0, 128.0 / 255, 1},
                 11025},
        FileCase{
            "Float32StereoReadsChannel0",
            make([](Wav& w) {
                w.format = 3;
                w.bits = 32;
                w.channels = 2;
                // Float samples map as (v + 1) / 2, taken from channel 0 only: -1, 0 and 0.5 give
                // 0, 0.5 and 0.75. For floats both log lines go to standard output, and nothing
                // goes to standard error.
                w.data = wav_test::float32({-1, 9, 0, 9, 0.5f, 9});
            }),
            "WaveGen::setFile Audio format: IEEE_FLOAT32bits2ChannelsWaveGen::setFile Success Loaded wav file:\n@\n",
            "",
            true,
            {0, 0.5, 0.75},
            44100},
        FileCase{
            "FloatBeyondTheBoundsIsClamped",
            make([](Wav& w) {
                w.format = 3;
                w.bits = 32;
                // 1.5 would map to 1.25 and -2 to -0.5. Both are held to the table's 0 to 1 range.
                w.data = wav_test::float32({1.5f, -2});
            }),
            "WaveGen::setFile Audio format: IEEE_FLOAT32bits1ChannelsWaveGen::setFile Success Loaded wav file:\n@\n",
            "",
            true,
            {1, 0},
            44100},
        FileCase{
            "Float64",
            make([](Wav& w) {
                w.format = 3;
                w.bits = 64;
                w.rate = 48000;
                // 64-bit floats use the same mapping: 0.25 gives (0.25 + 1) / 2 = 0.625.
                w.data = wav_test::float64({-1, 0.25, 1});
            }),
            "WaveGen::setFile Audio format: IEEE_FLOAT64bits1ChannelsWaveGen::setFile Success Loaded wav file:\n@\n",
            "",
            true,
            {0, 0.625, 1},
            48000},
        FileCase{"FormatChunkOf18Bytes",
                 make([](Wav& w) {
                     w.formatExtra = wav_test::le16(0);
                     // The two extra format bytes are stepped over, and -32768 and 32767 give 0
                     // and 1.
                     w.data = wav_test::pcm16({-32768, 32767});
                 }),
                 kSuccess,
                 kPcm16,
                 true,
                 {0, 1},
                 44100},
        FileCase{"ListChunkBeforeData",
                 make([](Wav& w) {
                     // The LIST chunk is named in a warning on standard error, before the format
                     // line.
                     w.chunks = {{"LIST", "INFOabcd"}};
                     w.data = wav_test::pcm16({32767});
                 }),
                 kSuccess,
                 "WaveGen::setFile Warning: Section not supported: LIST\nWaveGen::setFile Audio format: "
                 "PCM16bits1Channels",
                 true,
                 {1},
                 44100},
        FileCase{"OddChunkAndItsPadByte",
                 make([](Wav& w) {
                     w.bits = 8;
                     // Each unknown chunk gets its own warning line, in file order. The pad byte
                     // after the 3-byte chunk is passed over.
                     w.chunks = {{"odd ", "abc"}, {"LIST", "x"}};
                     w.data = wav_test::pcm8({255, 0});
                 }),
                 kSuccess,
                 "WaveGen::setFile Warning: Section not supported: odd \nWaveGen::setFile Warning: Section not "
                 "supported: LIST\nWaveGen::setFile Audio format: PCM8bits1Channels",
                 true,
                 {1, 0},
                 44100},
        FileCase{"Pcm24",
                 make([](Wav& w) {
                     // 24-bit PCM prints the format line and then an error on standard error, with
                     // no success line, and the baseline stays.
                     w.bits = 24;
                     w.data = std::string(6, '\0');
                 }),
                 "",
                 "WaveGen::setFile Audio format: PCM24bits1ChannelsWaveGen::setFile Error: PCM format3bytes",
                 false,
                 {},
                 0},
        FileCase{"Float24",
                 make([](Wav& w) {
                     // 24-bit float reports its error on standard output instead, with no format
                     // line.
                     w.format = 3;
                     w.bits = 24;
                     w.data = std::string(6, '\0');
                 }),
                 "WaveGen::setFile Error: IEEE_FLOAT format3bytes",
                 "",
                 false,
                 {},
                 0},
        FileCase{"UnknownFormatCode",
                 make([](Wav& w) {
                     // Format code 2 is neither PCM nor float, and its error goes to standard
                     // output.
                     w.format = 2;
                     w.data = wav_test::pcm16({1});
                 }),
                 "WaveGen::setFile Error: Audio format not supported:",
                 "",
                 false,
                 {},
                 0},
        FileCase{"NoChannels",
                 make([](Wav& w) {
                     // Every header the reader refuses gives the same read error on standard
                     // output.
                     w.channels = 0;
                     w.blockAlign = 2;
                     w.data = wav_test::pcm16({1});
                 }),
                 kReadError,
                 "",
                 false,
                 {},
                 0},
        FileCase{"BlockAlignOf0",
                 make([](Wav& w) {
                     w.blockAlign = 0;
                     w.data = wav_test::pcm16({1});
                 }),
                 kReadError,
                 "",
                 false,
                 {},
                 0},
        FileCase{"Rifx", make([](Wav& w) { w.riff = "RIFX"; }), kReadError, "", false, {}, 0},
        FileCase{"NotWave", make([](Wav& w) { w.wave = "AVI "; }), kReadError, "", false, {}, 0},
        FileCase{"FormatChunkNotFirst", make([](Wav& w) { w.fmt = "LIST"; }), kReadError, "", false, {}, 0},
        FileCase{"NoDataChunk",
                 make([](Wav& w) {
                     w.hasData = false;
                     // The LIST warning still reaches standard error before the header is refused.
                     w.chunks = {{"LIST", "ab"}};
                 }),
                 kReadError,
                 "WaveGen::setFile Warning: Section not supported: LIST\n",
                 false,
                 {},
                 0},
        FileCase{"DataSizeOf0", make([](Wav& w) { w.data = ""; }), kReadError, "", false, {}, 0},
        FileCase{"DataSmallerThanOneBlock",
                 make([](Wav& w) {
                     // One byte is less than one 2-byte block. The load still succeeds with an
                     // empty table, and the frequency changes to 22050.
                     w.rate = 22050;
                     w.data = "\x01";
                 }),
                 kSuccess,
                 kPcm16,
                 true,
                 {},
                 22050},
        FileCase{"DataSizeOf2To31BytesReadsAsNegative",
                 make(
                     [](Wav& w) {
                         // A size that reads as negative also loads, with an empty table.
                         w.dataSize = 0x80000000u;
                         w.data = wav_test::pcm16({1, 2});
                     }),
                 kSuccess,
                 kPcm16,
                 true,
                 {},
                 44100},
        FileCase{"DeclaredSizeBeyondTheFile",
                 make(
                     [](Wav& w) {
                         w.dataSize = 1000;
                         // Only the 3 whole frames are used: 32767, -32768, 32767 give 1, 0, 1.
                         w.data = wav_test::pcm16({32767, -32768, 32767}) + "\x05";  // and half a frame
                     }),
                 kSuccess,
                 kPcm16,
                 true,
                 {1, 0, 1},
                 44100}),
    tarnek_test::named_by(&FileCase::name));

TEST_F(WavInput, AnEmptyNameChangesNothingElseAndSaysNothing)
{
    // With an empty name the generator reports no file, but it keeps the earlier table and
    // frequency.
    const auto [out, err] = loadAfterBaseline("");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(gen->getFile(), "");
    EXPECT_EQ(gen->getSamples(), kBaseline);
    EXPECT_DOUBLE_EQ(gen->getFreq(), 8000.0);
}

// The quoted form: in double quotes, a backslash before every backslash and
// double quote.
TEST_F(WavInput, AMissingFileIsNamedInItsQuotedForm)
{
    // The name holds a double quote and a backslash. The expected text is written out by hand, so
    // the escaping itself is checked rather than repeated through quoted().
    const fs::path path = folder.path() / "we\"ird\\name.wav";
    const auto [out, err] = loadAfterBaseline(path.string());
    EXPECT_EQ(out, "");
    EXPECT_EQ(
        err, "WaveGen::setFile Error: file doesn't exist:\n\"" + folder.path().string() + "/we\\\"ird\\\\name.wav\"\n");
    EXPECT_EQ(gen->getSamples(), kBaseline);
}

TEST_F(WavInput, AFolderIsNotOpened)
{
    const fs::path path = folder.path() / "folder.wav";
    // A directory with a .wav name exists, so it gets past the missing-file check and must fail at
    // opening.
    fs::create_directory(path);
    const auto [out, err] = loadAfterBaseline(path.string());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "WaveGen::setFile Could not open:\n" + quoted(path) + "\n");
    EXPECT_EQ(gen->getSamples(), kBaseline);
}

// Opening a FIFO for reading would wait for a writer: the name is refused
// without opening it. Should it block anyway, a writer comes and goes so
// the test ends by itself.
TEST_F(WavInput, AFifoIsNotOpened)
{
    const fs::path path = folder.path() / "fifo.wav";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    StdoutCapture out;
    StderrCapture err;
    gen->setFile(write(baseline(), "baseline.wav").string());
    // Only the error text of the FIFO load is checked.
    err.clear();
    // The load runs on another thread so that a blocking open cannot hang the test, and wait_for
    // limits the wait to 10 seconds.
    std::future<void> load = std::async(std::launch::async, [&] { gen->setFile(path.string()); });
    if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "opening the FIFO blocked";
        // Opening the FIFO for writing lets a blocked read open return. The writer closes at the
        // end of this block.
        std::ofstream writer(path);
    }
    // get() waits for the thread to finish and passes on anything it threw.
    load.get();
    EXPECT_EQ(err.text(), "WaveGen::setFile Could not open:\n" + quoted(path) + "\n");
    EXPECT_EQ(gen->getSamples(), kBaseline);
}

TEST_F(WavInput, ANameIsLookedForBesideTheCircuitFileUnlessItIsAbsolute)
{
    Wav w;
    w.data = wav_test::pcm16({32767});
    fs::create_directory(folder.path() / "sub");
    write(w, "sub/beside.wav");
    w.data = wav_test::pcm16({-32768});
    const fs::path absolute = write(w, "absolute.wav");

    // Relative names are looked for in the folder of the circuit file, which here is sub.
    c.circuit()->setFilePath((folder.path() / "sub" / "circuit.sim").string());
    StdoutCapture out;
    StderrCapture err;
    gen->setFile("beside.wav");
    // 32767 alone maps to 1, which shows that the file beside the circuit was the one read.
    EXPECT_EQ(gen->getSamples(), std::vector<double>{1});
    // The success line names the resolved path, not the bare name.
    EXPECT_NE(out.text().find(quoted(folder.path() / "sub" / "beside.wav")), std::string::npos) << out.text();
    gen->setFile(absolute.string());
    // The absolute name is used as it stands, and its -32768 maps to 0.
    EXPECT_EQ(gen->getSamples(), std::vector<double>{0});

    // A circuit without a file (the host's texts): from the working folder.
    c.circuit()->setFilePath("");
    // fs::relative gives the path from the working folder, which is where a circuit with no file
    // looks.
    gen->setFile(fs::relative(folder.path() / "sub" / "beside.wav").string());
    EXPECT_EQ(gen->getSamples(), std::vector<double>{1});
}

TEST(WavFile, AnItemLinesFileAfterItsFrequencyGivesTheFilesRate)
{
    WavFolder folder;
    Wav w;
    w.data = wav_test::pcm16({0, 1});
    const fs::path path = write_wav(folder, w);
    // File comes after Freq in the item, so the file's rate replaces the 1000 Hz given.
    PartCircuit c(item("WaveGen", "WaveGen-1", {{"Freq", "1000"}, {"File", path.string()}}));
    // 44100 Hz is the test file's default rate.
    EXPECT_EQ(c.prop("WaveGen-1", "Freq"), "44100 Hz");
    EXPECT_EQ(c.get<WaveGen>("WaveGen-1")->getSamples().size(), 2u);
}

// 100 Hz, the samples 32767, 0, -32768, 16384, semi-amplitude 2.5 V: 5,
// 2.5, 0 and 3.75 V in a loop, one sample per 10 ms period from the first
// event on. "File" set during a run, or while it is paused, stops it first.
TEST(WavFile, WavPlaysTheTableInALoopAndAFileDuringARunStopsIt)
{
    WavFolder folder;
    Wav w;
    w.rate = 100;
    w.data = wav_test::pcm16({32767, 0, -32768, 16384});
    const fs::path path = write_wav(folder, w);
    PartCircuit c(item("WaveGen", "WaveGen-1",
                       {{"Wave_Type", "Wav"}, {"File", path.string()}, {"Always_On", "true"}, {"Semi_Ampli", "2.5"}})
                  + item("Resistor", "Resistor-1", {{"Resistance", "1000"}}) + item("Ground", "Ground-1")
                  + probe("WaveGen-1", "outnod") + wire("WaveGen-1-outnod", "Resistor-1-lPin")
                  + wire("Resistor-1-rPin", "Ground-1-Gnd"));
    PinTrace trace(c, "WaveGen-1", "outnod");
    c.sim()->getClock().setPeriod(1000000000);
    c.start();
    // This is one sample period, 10 ms at 100 Hz.
    constexpr std::uint64_t kPeriod = 10000000000;
    // The loop runs past nine periods, giving the trace enough points to cover the table twice.
    while (c.sim()->getSimTime() < 1 + 9 * kPeriod)
        c.windows(1);
    // Each level is 2 × 2.5 V × (s + 32768) / 65535. So 32767 gives 5 V, 0 gives 5 × 32768 /
    // 65535, -32768 gives 0, and 16384 gives 5 × 49152 / 65535.
    const double levels[] = {5, 5 * 32768.0 / 65535, 0, 5 * 49152.0 / 65535};
    int checked = 0;
    for (const MeterSample& s : trace.take()) {
        if (s.time < 1 + kPeriod)
            continue;  // before the first event
        // A time in period k, counted from 1, uses sample (k - 1) mod 4. The first event at 1 +
        // kPeriod starts sample 0, and the table wraps after 4 samples.
        EXPECT_NEAR(s.value, levels[((s.time - 1) / kPeriod - 1) % 4], 1e-6) << "at " << s.time;
        ++checked;
    }
    // Requiring more than 80 checked points keeps a near-empty trace from passing.
    EXPECT_GT(checked, 80);

    StdoutCapture out;
    StderrCapture err;
    // Setting File while running is accepted and leaves the simulator stopped.
    ASSERT_TRUE(c.set("WaveGen-1", "File", path.string()));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    c.start();
    c.windows(1);
    // A File change while paused stops the simulator too. The empty name keeps the 4-entry table
    // that was already loaded.
    ASSERT_TRUE(c.sim()->pauseSim());
    ASSERT_TRUE(c.set("WaveGen-1", "File", ""));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(c.get<WaveGen>("WaveGen-1")->getSamples().size(), 4u);
}

}  // namespace
