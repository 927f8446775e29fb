#pragma once

// The humidity sensor's answer as edges of its data line, for the unit and
// the end-to-end tests: (time in ps, new level) pairs.

#include <cstdint>
#include <utility>
#include <vector>

namespace dht_answer {

using Edges = std::vector<std::pair<std::uint64_t, bool>>;

constexpr std::uint64_t kUs = 1000000;
constexpr std::uint64_t kDht22Frame = 0x02AD00E190;
constexpr std::uint64_t kDht11Frame = 0x440016005A;

// The edges of the answer to a start signal released at `release`, the
// frame bit of each high taken from `frameAt` (the frame in force at the
// time that high begins): 30 us released, 80 us low, 80 us high, per bit
// 50 us low and 70 us (1) or 27 us (0) high, 50 us low, released.
template <class FrameAt>
Edges answer_edges(std::uint64_t release, FrameAt frameAt)
{
    Edges edges;
    std::uint64_t t = release + 30 * kUs;
    edges.emplace_back(t, false);
    edges.emplace_back(t += 80 * kUs, true);
    edges.emplace_back(t += 80 * kUs, false);
    for (int bit = 39; bit >= 0; --bit) {
        edges.emplace_back(t += 50 * kUs, true);
        const bool one = (frameAt(t) >> bit) & 1;
        edges.emplace_back(t += one ? 70 * kUs : 27 * kUs, false);
    }
    edges.emplace_back(t + 50 * kUs, true);
    return edges;
}

inline Edges answer_edges(std::uint64_t release, std::uint64_t frame)
{
    return answer_edges(release, [frame](std::uint64_t) { return frame; });
}

// The frame read back from an answer's edges: a high longer than 48 us is
// a 1.
inline std::uint64_t decode(const Edges& edges)
{
    std::uint64_t frame = 0;
    for (std::size_t i = 3; i + 1 < edges.size() && i < 83; i += 2)
        frame = frame << 1 | (edges[i + 1].first - edges[i].first > 48 * kUs ? 1 : 0);
    return frame;
}

}  // namespace dht_answer
