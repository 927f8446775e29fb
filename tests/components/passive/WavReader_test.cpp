// The RIFF/WAVE reader on its own: which headers it takes, the chunks it
// passes over, the header fields it keeps when the stream ends early, and
// the first channel's raw samples of each encoding. The streams are built in
// memory.

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "common/WavFile.h"
#include "components/passive/WavReader.h"

namespace {

using wav_test::make;
using wav_test::Wav;

// The bytes of `w` with the format chunk's declared size rewritten.
std::string with_format_size(const Wav& w, std::uint32_t size)
{
    // Bytes 16 to 19 hold the format chunk's size. They come after the 12-byte RIFF header and the
    // 4-byte fmt chunk id.
    std::string bytes = w.bytes();
    return bytes.replace(16, 4, wav_test::le32(size));
}

struct HeaderCase
{
    const char* name;
    std::string bytes;
    bool readable;
    std::vector<std::string> skipped;
    // The data size is read as a signed 32-bit number, so a declared size of 0x80000000 shows as
    // the most negative value.
    std::int32_t dataSize;  // when readable
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class WavHeaders : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(WavHeaders, ReadableSkippedChunksAndDataSize)
{
    const HeaderCase& c = GetParam();
    // In ChunkDeclaredBeyondTheStream, the LIST chunk declares 1000 bytes but only "data" follows
    // it. Those 4 bytes count as the LIST body, so the stream runs out and the header is refused.
    std::istringstream in(c.bytes);
    WavReader reader(in);
    WavFormat format;
    // The result and the list of passed-over chunk ids are checked for every case, readable or
    // not.
    EXPECT_EQ(reader.readHeader(format), c.readable);
    EXPECT_EQ(reader.skippedChunks(), c.skipped);
    // The data size is checked only when the header was taken.
    if (c.readable) {
        EXPECT_EQ(reader.dataSize(), c.dataSize);
    }
}

// The default test file: PCM, 1 channel, 44100 Hz, 16 bits.
INSTANTIATE_TEST_SUITE_P(
    WavReader, WavHeaders,
    ::testing::Values(HeaderCase{"Pcm16",
                                 make([](Wav& w) {
                                     // Two 16-bit samples make a data chunk of 4 bytes.
                                     w.data = wav_test::pcm16({1, 2});
                                 }).bytes(),
                                 true,
                                 {},
                                 4},
                      HeaderCase{"FormatChunkOf18Bytes",
                                 make([](Wav& w) {
                                     // Two extra bytes make the format chunk 18 bytes long, and
                                     // the reader must step over them to reach the next chunk.
                                     w.formatExtra = wav_test::le16(0);
                                     w.data = wav_test::pcm16({1});
                                 }).bytes(),
                                 true,
                                 {},
                                 2},
                      HeaderCase{"OddChunksAreFollowedByTheirPadByte",
                                 make([](Wav& w) {
                                     // The 3-byte and 1-byte chunks are each followed by a pad
                                     // byte. Reading past them must still land on the next chunk
                                     // id, and every id is listed in file order.
                                     w.chunks = {{"odd ", "abc"}, {"LIST", "x"}, {"fact", "abcd"}};
                                     w.data = wav_test::pcm16({1, 2, 3});
                                 }).bytes(),
                                 true,
                                 {"odd ", "LIST", "fact"},
                                 6},
                      HeaderCase{"DataSizeOf2To31BytesReadsAsNegative",
                                 make([](Wav& w) {
                                     // The size field 0x80000000 is accepted, and dataSize reports
                                     // it as the int32 minimum.
                                     w.dataSize = 0x80000000u;
                                     w.data = wav_test::pcm16({1});
                                 }).bytes(),
                                 true,
                                 {},
                                 std::numeric_limits<std::int32_t>::min()},
                      HeaderCase{"Rifx", make([](Wav& w) { w.riff = "RIFX"; }).bytes(), false, {}, 0},
                      HeaderCase{"NotWave", make([](Wav& w) { w.wave = "AVI "; }).bytes(), false, {}, 0},
                      HeaderCase{"FormatChunkNotFirst", make([](Wav& w) { w.fmt = "LIST"; }).bytes(), false, {}, 0},
                      HeaderCase{"FormatChunkShorterThan16Bytes",
                                 with_format_size(make([](Wav& w) { w.data = wav_test::pcm16({1}); }), 14),
                                 false,
                                 {},
                                 0},
                      HeaderCase{"NoDataChunk",
                                 make([](Wav& w) {
                                     // Without a data chunk, the LIST chunk is still passed over
                                     // and listed before the header is refused.
                                     w.hasData = false;
                                     w.chunks = {{"LIST", "ab"}};
                                 }).bytes(),
                                 false,
                                 {"LIST"},
                                 0},
                      HeaderCase{
                          "ChunkDeclaredBeyondTheStream",
                          make([](Wav& w) { w.hasData = false; }).bytes() + "LIST" + wav_test::le32(1000) + "data",
                          false,
                          {"LIST"},
                          0},
                      HeaderCase{"DataSizeOf0", make([](Wav& w) { w.data = ""; }).bytes(), false, {}, 0},
                      HeaderCase{"NoChannels",
                                 make([](Wav& w) {
                                     // Zero channels are refused even with a nonzero block align.
                                     w.channels = 0;
                                     w.blockAlign = 2;
                                     w.data = wav_test::pcm16({1});
                                 }).bytes(),
                                 false,
                                 {},
                                 0},
                      HeaderCase{"BlockAlignOf0",
                                 make([](Wav& w) {
                                     // A block align of 0 is refused even with one channel.
                                     w.blockAlign = 0;
                                     w.data = wav_test::pcm16({1});
                                 }).bytes(),
                                 false,
                                 {},
                                 0},
                      HeaderCase{"Empty", "", false, {}, 0}),
    tarnek_test::named_by(&HeaderCase::name));

TEST(WavReader, TheFormatFieldsAreReadAsTheFileGivesThem)
{
    // Format code 3 with 2 channels of 32 bits: each field comes back exactly as stored.
    Wav w;
    w.format = 3;
    w.channels = 2;
    w.rate = 48000;
    w.bits = 32;
    w.blockAlign = 8;
    w.data = wav_test::float32({0, 0});
    std::istringstream in(w.bytes());
    WavReader reader(in);
    WavFormat format;
    ASSERT_TRUE(reader.readHeader(format));
    EXPECT_EQ(format.audioFormat, 3);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 48000u);
    EXPECT_EQ(format.blockAlign, 8);
    EXPECT_EQ(format.bitsPerSample, 32);
    // 8 bytes per frame over 2 channels gives 4 bytes per sample.
    EXPECT_EQ(format.bytesPerSample(), 4);
}

// A stream that ends after the channel count: the fields read so far are
// the file's, the others keep what the caller had in them.
TEST(WavReader, FieldsTheStreamEndsBeforeKeepTheirValues)
{
    Wav w;
    w.format = 3;
    w.channels = 2;
    // The first 24 bytes cover three parts: the 12-byte RIFF header; the fmt id and its size; then
    // the 2-byte audio format and the 2-byte channel count. So the sample rate is the first field
    // missing.
    std::istringstream in(w.bytes().substr(0, 24));
    WavReader reader(in);
    // All five fields start at 7, so a field left untouched can be told apart from one that was
    // read.
    WavFormat format{7, 7, 7, 7, 7};
    EXPECT_FALSE(reader.readHeader(format));
    EXPECT_EQ(format.audioFormat, 3);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 7u);
    EXPECT_EQ(format.blockAlign, 7);
    EXPECT_EQ(format.bitsPerSample, 7);
}

TEST(WavReader, BytesPerSampleIsBlockAlignOverChannelsAndZeroWithoutChannels)
{
    EXPECT_EQ((WavFormat{1, 2, 8000, 4, 16}.bytesPerSample()), 2);
    // This uses integer division, so 5 / 2 gives 2.
    EXPECT_EQ((WavFormat{1, 2, 8000, 5, 16}.bytesPerSample()), 2);
    // No channels gives 0 rather than a division by zero.
    EXPECT_EQ((WavFormat{1, 0, 8000, 4, 16}.bytesPerSample()), 0);
}

struct ChannelCase
{
    const char* name;
    Wav wav;
    std::vector<double> samples;
};

void PrintTo(const ChannelCase& c, std::ostream* os)
{
    *os << c.name;
}

class WavFirstChannel : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P(WavFirstChannel, RawSamplesOfChannel0)
{
    // Samples come back as the stored values, unscaled. One byte is less than a 2-byte frame and
    // gives none. The 10000-frame ramp must come back whole and in order.
    const ChannelCase& c = GetParam();
    std::istringstream in(c.wav.bytes());
    WavReader reader(in);
    WavFormat format;
    ASSERT_TRUE(reader.readHeader(format));
    EXPECT_EQ(reader.readFirstChannel(format), c.samples);
}

// This gives count numbers rising by one from -count / 2. For example, ramp(4) is -2, -1, 0, 1.
std::vector<double> ramp(int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i - count / 2);
    return values;
}

std::vector<std::int16_t> ramp16(int count)
{
    std::vector<std::int16_t> values;
    for (double v : ramp(count))
        values.push_back(static_cast<std::int16_t>(v));
    return values;
}

INSTANTIATE_TEST_SUITE_P(
    WavReader, WavFirstChannel,
    ::testing::Values(ChannelCase{"Unsigned8Bit",
                                  make([](Wav& w) {
                                      w.bits = 8;
                                      // 8-bit samples are returned as stored, 0 to 255, without
                                      // being shifted around 128.
                                      w.data = wav_test::pcm8({0, 128, 255});
                                  }),
                                  {0, 128, 255}},
                      ChannelCase{"Signed16Bit",
                                  make([](Wav& w) {
                                      w.data = wav_test::pcm16({-32768, -1, 0, 32767});
                                  }),
                                  {-32768, -1, 0, 32767}},
                      ChannelCase{"Float32StereoReadsChannel0Only",
                                  make([](Wav& w) {
                                      w.format = 3;
                                      w.bits = 32;
                                      w.channels = 2;
                                      // The 9 in every second slot belongs to channel 1 and must
                                      // not appear.
                                      w.data = wav_test::float32({-1, 9, 0.25f, 9, 1.5f, 9});
                                  }),
                                  {-1, 0.25, 1.5}},
                      ChannelCase{"Float64",
                                  make([](Wav& w) {
                                      w.format = 3;
                                      w.bits = 64;
                                      w.data = wav_test::float64({-2, 0.1, 1e300});
                                  }),
                                  {-2, 0.1, 1e300}},
                      ChannelCase{"PcmStereo16BitReadsChannel0Only",
                                  make([](Wav& w) {
                                      w.channels = 2;
                                      w.data = wav_test::pcm16({100, -5, 200, -5});
                                  }),
                                  {100, 200}},
                      ChannelCase{"MoreFramesThanOneReadBatch",
                                  make([](Wav& w) { w.data = wav_test::pcm16(ramp16(10000)); }), ramp(10000)},
                      ChannelCase{"DeclaredSizeBeyondTheStreamKeepsTheWholeFrames",
                                  make([](Wav& w) {
                                      // The declared 1000 bytes run past the 7 bytes actually
                                      // there. The 3 whole frames are kept, and the odd last byte
                                      // is dropped.
                                      w.dataSize = 1000;
                                      w.data = wav_test::pcm16({7, 8, 9}) + "\x05";
                                  }),
                                  {7, 8, 9}},
                      ChannelCase{"DeclaredSizeBelowTheStreamStopsThere",
                                  make([](Wav& w) {
                                      // 4 declared bytes make 2 frames of 2 bytes, so the third
                                      // sample is not read.
                                      w.dataSize = 4;
                                      w.data = wav_test::pcm16({7, 8, 9});
                                  }),
                                  {7, 8}},
                      ChannelCase{"DataSmallerThanOneFrame", make([](Wav& w) { w.data = "\x01"; }), {}},
                      ChannelCase{"NegativeDataSize",
                                  make([](Wav& w) {
                                      // A size that reads as negative gives no samples.
                                      w.dataSize = 0x80000000u;
                                      w.data = wav_test::pcm16({1, 2});
                                  }),
                                  {}},
                      ChannelCase{"ThreeByteSamplesAreNotDecoded",
                                  make([](Wav& w) {
                                      // 24-bit samples are 3 bytes each and give an empty result.
                                      w.bits = 24;
                                      w.data = std::string(6, '\x01');
                                  }),
                                  {}}),
    tarnek_test::named_by(&ChannelCase::name));

}  // namespace
