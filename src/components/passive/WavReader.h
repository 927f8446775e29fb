#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The fields of a WAV file's format chunk that the reader uses.
struct WavFormat
{
    std::uint16_t audioFormat = 0;  // 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;  // frames per second
    std::uint16_t blockAlign = 0;  // bytes per frame, as the file declares it
    std::uint16_t bitsPerSample = 0;

    // The bytes of one channel's sample: block align / channels, 0 without
    // channels.
    int bytesPerSample() const { return channels == 0 ? 0 : blockAlign / channels; }
};

// Reads a RIFF/WAVE stream, all numbers little-endian: the header with the
// format chunk, which must come first, then the chunks up to "data" (an
// odd-sized chunk is followed by its pad byte), then the first channel of
// the frames. The reader writes no log lines: its caller reports what it
// found.
class WavReader
{
public:
    explicit WavReader(std::istream& in) : m_in(in) {}

    // Reads the header into `format`, field by field as the file gives them:
    // a field the stream ends before keeps the value it had. Then passes over
    // the chunks up to "data" and reads its declared size. False when the
    // stream is not "RIFF", "WAVE" and "fmt " in that order, the format
    // chunk is shorter than 16 bytes, the stream ends before a "data"
    // chunk, the data size is 0, or the format has no channels or a block
    // align of 0.
    bool readHeader(WavFormat& format);

    // The ids of the chunks passed over before "data", in file order (also
    // when the header turned out unusable after them).
    const std::vector<std::string>& skippedChunks() const { return m_skipped; }
    // The declared data size, read as a signed number: 2^31 bytes or more
    // is negative.
    std::int32_t dataSize() const { return m_dataSize; }

    // After a usable header: the channel-0 sample of each frame, decoded by
    // its size (1 byte unsigned 8-bit, 2 bytes signed 16-bit, 4 and 8 bytes
    // IEEE floats; any other size reads nothing). The frames are data size /
    // block align; reading stops early at the end of the stream, with the
    // whole frames read up to there. A data size that gives no whole frame
    // (a negative one too) reads none. The values are as the file holds
    // them, not scaled.
    std::vector<double> readFirstChannel(const WavFormat& format);

private:
    bool readId(std::string& out);
    // An unsigned number of its own size; `out` changes only when it is read.
    template <class Number>
    bool readNumber(Number& out);
    // Skipping past the end of a file succeeds; the next read fails.
    bool skip(std::uint64_t bytes);

    std::istream& m_in;
    std::vector<std::string> m_skipped;
    std::int32_t m_dataSize = 0;
};
