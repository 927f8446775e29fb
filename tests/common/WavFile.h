#pragma once

// WAV files written by the tests: a RIFF/WAVE container whose every field
// can be set (or broken) by hand, and the little-endian sample encodings.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wav_test {

inline std::string le16(std::uint16_t v)
{
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

inline std::string le32(std::uint32_t v)
{
    return le16(static_cast<std::uint16_t>(v & 0xffff)) + le16(static_cast<std::uint16_t>(v >> 16));
}

inline std::string pcm16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (std::int16_t s : samples)
        bytes += le16(static_cast<std::uint16_t>(s));
    return bytes;
}

inline std::string pcm8(const std::vector<std::uint8_t>& samples)
{
    return std::string(samples.begin(), samples.end());
}

inline std::string float32(const std::vector<float>& samples)
{
    std::string bytes;
    for (float s : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        bytes += le32(bits);
    }
    return bytes;
}

inline std::string float64(const std::vector<double>& samples)
{
    std::string bytes;
    for (double s : samples) {
        std::uint64_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        bytes += le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
    }
    return bytes;
}

struct Wav
{
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::optional<std::uint16_t> blockAlign;  // channels x bits / 8 when not given
    std::string formatExtra;                  // after the 16 standard bytes of "fmt "
    // Chunks between "fmt " and "data": id and body (an odd body gets its
    // pad byte).
    std::vector<std::pair<std::string, std::string>> chunks;
    bool hasData = true;
    std::optional<std::uint32_t> dataSize;  // the size of `data` when not given
    std::string data;

    std::string bytes() const
    {
        const std::uint16_t align = blockAlign ? *blockAlign : static_cast<std::uint16_t>(channels * bits / 8);
        std::string body = wave + fmt + le32(static_cast<std::uint32_t>(16 + formatExtra.size())) + le16(format)
                           + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits) + formatExtra;
        for (const auto& [id, chunk] : chunks)
            body += id + le32(static_cast<std::uint32_t>(chunk.size())) + chunk + std::string(chunk.size() % 2, '\0');
        if (hasData)
            body += "data" + le32(dataSize ? *dataSize : static_cast<std::uint32_t>(data.size())) + data;
        return riff + le32(static_cast<std::uint32_t>(body.size())) + body;
    }

    void write(const std::filesystem::path& path) const
    {
        std::ofstream out(path, std::ios::binary);
        const std::string b = bytes();
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
};

// The default file with `change` applied: a file of a case table in one
// expression.
inline Wav make(const std::function<void(Wav&)>& change)
{
    Wav w;
    change(w);
    return w;
}

}  // namespace wav_test
