/*
 * Parses a little-endian RIFF/WAVE stream in two stages on the same stream. readHeader reads the
 * fixed header and format fields in file order, passes over chunks up to "data" while recording
 * their ids, and keeps the declared data size. readFirstChannel must follow it, because it reads
 * frames from wherever the stream now stands. Samples are decoded by byte width, with floats
 * rebuilt from their bit pattern.
 */
#include "components/passive/WavReader.h"

#include <algorithm>
#include <cstring>
#include <istream>

namespace {

// The unsigned number of `bytes` (at most 8) little-endian bytes at `p`.
std::uint64_t little_endian(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    // The bytes are taken from the last one down, shifting each in: bytes 0x34, 0x12 give 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// One sample of `bytes` bytes at `p`: unsigned 8-bit and signed 16-bit
// integers, 32- and 64-bit IEEE floats.
double decode_sample(const unsigned char* p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        // The cast to a signed 16-bit type turns 0xFFFF into -1.
        return static_cast<std::int16_t>(little_endian(p, 2));
    case 4: {
        const auto bits = static_cast<std::uint32_t>(little_endian(p, 4));
        float value;
        // memcpy carries the 32 bits into the float unchanged, without converting the integer's
        // value.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // readFirstChannel checks the size with decodable first, so this branch sees only 8-byte
    // samples.
    default: {
        const std::uint64_t bits = little_endian(p, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

bool decodable(int bytes)
{
    return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8;
}

}  // namespace

bool WavReader::readId(std::string& out)
{
    char bytes[4];
    if (!m_in.read(bytes, 4))
        return false;
    out.assign(bytes, 4);
    return true;
}

template <class Number>
bool WavReader::readNumber(Number& out)
{
    unsigned char b[sizeof(Number)];
    if (!m_in.read(reinterpret_cast<char*>(b), sizeof b))
        return false;
    out = static_cast<Number>(little_endian(b, static_cast<int>(sizeof b)));
    return true;
}

bool WavReader::skip(std::uint64_t bytes)
{
    return bool(m_in.seekg(static_cast<std::streamoff>(bytes), std::ios::cur));
}

bool WavReader::readHeader(WavFormat& format)
{
    // Both are reset so that a second header read does not add to the first one's chunks or size.
    m_skipped.clear();
    m_dataSize = 0;
    std::string riff, wave, fmt;
    std::uint32_t ignored = 0;
    std::uint32_t formatSize = 0;
    // The && chain stops at the first failed read, so later fields keep their old values; a format
    // chunk of 18 bytes skips its 2 extra bytes.
    bool read = readId(riff) && readNumber(ignored) && readId(wave) && readId(fmt) && readNumber(formatSize)
                && readNumber(format.audioFormat) && readNumber(format.channels) && readNumber(format.sampleRate)
                && readNumber(ignored) && readNumber(format.blockAlign) && readNumber(format.bitsPerSample)
                && formatSize >= 16 && skip(formatSize - 16);

    bool found = false;
    while (read) {
        std::string id;
        std::uint32_t size = 0;
        read = readId(id) && readNumber(size);
        if (!read)
            break;
        if (id == "data") {
            found = true;
            // Sizes of 0x80000000 and above become negative here.
            m_dataSize = static_cast<std::int32_t>(size);
            break;
        }
        m_skipped.push_back(id);
        // An odd size is followed by a pad byte, so a size of 5 skips 6; the 64-bit sum cannot
        // wrap for a size of 0xFFFFFFFF.
        read = skip(std::uint64_t{size} + (size & 1));
    }

    // The ids are checked only after all the reads, so skippedChunks is filled even for a stream
    // that is refused.
    return riff == "RIFF" && wave == "WAVE" && fmt == "fmt " && found && m_dataSize != 0 && format.channels != 0
           && format.blockAlign != 0;
}

std::vector<double> WavReader::readFirstChannel(const WavFormat& format)
{
    std::vector<double> samples;
    const int bytes = format.bytesPerSample();
    if (!decodable(bytes) || format.blockAlign == 0)
        return samples;
    // The list grows with the frames actually read: the declared size only
    // bounds them, so a header cannot make it allocate ahead of the data.
    const std::size_t frameBytes = static_cast<std::size_t>(bytes) * format.channels;
    // A data size of 1000 with a block align of 4 gives 250 frames; a negative size gives no
    // positive count, so the loop is never entered.
    std::int64_t frames = m_dataSize / static_cast<std::int32_t>(format.blockAlign);
    std::vector<unsigned char> buffer;
    while (frames > 0) {
        // At most 4096 frames are buffered at a time, so the buffer stays bounded whatever size
        // the header declares.
        const std::int64_t batch = std::min<std::int64_t>(frames, 4096);
        buffer.resize(static_cast<std::size_t>(batch) * frameBytes);
        m_in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        // A partial frame at the end of the stream is dropped by this integer division.
        const std::size_t whole = static_cast<std::size_t>(m_in.gcount()) / frameBytes;
        for (std::size_t i = 0; i < whole; ++i)
            samples.push_back(decode_sample(&buffer[i * frameBytes], bytes));
        if (static_cast<std::int64_t>(whole) < batch)
            break;  // the stream ended before the declared size
        frames -= batch;
    }
    return samples;
}
