// The reply text written straight from the points must be, byte for byte,
// what the JSON library makes of the same reply (analysis_reply +
// reply_text, the engine's earlier way of writing it).

#include "ngspice/replyWriter.h"
#include "ngspice/analysisRequest.h"
#include "ngspice/workerProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The points of each list of each probe, and the probes' names.
struct Case
{
    // The probes, with any points already in their lists. errors and warnings are the reply's two
    // text lists, and loaded is the flag that both writers receive.
    std::vector<WaveProbe> probes;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool loaded = true;
};

// Member pointers to the five point lists. A list's index here is the list number passed to
// addPoints, so this order must match the writer's numbering.
std::vector<WavePoint> WaveProbe::*const lists[point_list_count] = {&WaveProbe::voltData, &WaveProbe::phaseData,
                                                                    &WaveProbe::gainData, &WaveProbe::currentData,
                                                                    &WaveProbe::digitalData};

// Feeds the writer as the worker's frames would, `piece` points at a time.
std::string written(const Case& c, std::size_t piece)
{
    // The writer is given the probe names up front. It is then fed each probe's lists in turn,
    // `piece` points per call; for example, 10 points with piece 4 go as 4, 4 and 2.
    std::vector<std::string> names;
    for (const WaveProbe& probe : c.probes)
        names.push_back(probe.name);
    ReplyWriter writer(names);
    for (std::size_t p = 0; p < c.probes.size(); ++p) {
        for (unsigned list = 0; list < point_list_count; ++list) {
            const std::vector<WavePoint>& points = c.probes[p].*lists[list];
            for (std::size_t at = 0; at < points.size(); at += piece) {
                const std::size_t count = std::min(piece, points.size() - at);
                // The buffer is one byte longer than the points so they can be copied to offset 1,
                // which leaves their doubles unaligned when addPoints reads them.
                std::string raw(count * sizeof(WavePoint) + 1, '\0');
                // One byte off, as a payload inside a frame may be.
                std::memcpy(&raw[1], &points[at], count * sizeof(WavePoint));
                writer.addPoints(p, list, raw.data() + 1, count);
            }
        }
    }
    return writer.finish(c.errors, c.warnings, c.loaded);
}

std::string expected(const Case& c)
{
    // The reference text: the same reply built as a JSON value and written by the JSON library.
    return reply_text(analysis_reply(c.probes, c.errors, c.warnings, c.loaded));
}

WaveProbe probe(const std::string& name, std::vector<WavePoint> volts)
{
    WaveProbe p;
    p.name = name;
    p.voltData = std::move(volts);
    return p;
}

TEST(ReplyWriter, NumbersAsTheJsonLibraryWritesThem)
{
    // Covers signed zero, subnormals, the largest double, integers around 2^53 and beyond, values
    // either side of the switch to exponent notation, NaN and both infinities.
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        1e-300,
                                        1e300,
                                        -1e300,
                                        5e-324,
                                        1.7976931348623157e308,
                                        1.0,
                                        100.0,
                                        -3.0,
                                        1e15,
                                        1e16,
                                        1e17,
                                        123456789012345678.0,
                                        0.0001,
                                        0.00001,
                                        1e-5,
                                        0.1,
                                        1e21,
                                        2.5e-7,
                                        9007199254740993.0,
                                        nan,
                                        inf,
                                        -inf,
                                        1e-06,
                                        1.25,
                                        -0.5,
                                        8.481620698703041e+18,
                                        1e-4,
                                        1e-3,
                                        123.456,
                                        1e100,
                                        4.9406564584124654e-324};
    std::vector<WavePoint> points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back({values[i], values[values.size() - 1 - i]});
    const Case c{{probe("V(1)", points)}, {}, {}, true};
    // Pieces of 1 and 7 points must give the same text as the reference. The split across calls
    // must not change the output.
    EXPECT_EQ(written(c, 1), expected(c));
    EXPECT_EQ(written(c, 7), expected(c));
}

TEST(ReplyWriter, RandomDoublesOfEveryMagnitude)
{
    // A fixed seed keeps the run the same each time. Raw random bits produce every kind of double,
    // NaN, infinities and subnormals included.
    std::mt19937_64 random(7);
    std::vector<WavePoint> points;
    for (int i = 0; i < 50000; ++i) {
        uint64_t bits[2] = {random(), random()};
        WavePoint point;
        std::memcpy(&point, bits, sizeof point);
        points.push_back(point);
    }
    const Case c{{probe("V(9)", points)}, {}, {}, true};
    EXPECT_EQ(written(c, 4096), expected(c));
}

TEST(ReplyWriter, EveryListAndSeveralProbes)
{
    WaveProbe full;
    full.name = "xAM1";
    for (unsigned list = 0; list < point_list_count; ++list)
        (full.*lists[list]) = {{1e-6 * list, 0.5 + list}, {2e-6, -1.0 * list}};
    const Case c{{full, probe("V(2)", {}), probe("out", {{1, 2}})}, {}, {}, true};
    EXPECT_EQ(written(c, 1), expected(c));
}

TEST(ReplyWriter, TextsEscapedAsTheJsonLibraryEscapesThem)
{
    // Covers a quote, a backslash, control characters, DEL, and bytes above 0x7f, some of which
    // are not valid UTF-8. A truncated multi-byte sequence comes just before " end".
    const std::string awkward = std::string("quote \" backslash \\ tab \t line\nfeed \x01\x1f\x7f ")
                                + "\xc3\xa4 \xff\xfe" + " bad \xe2\x82 end";
    const std::string longText(100000, 'x');
    // Also covers an empty probe name, an empty warning and a 100000-byte error text.
    const Case c{{probe(awkward, {{1, 1}}), probe("", {})}, {"e1", awkward, longText}, {"w \xff", ""}, true};
    EXPECT_EQ(written(c, 3), expected(c));
}

TEST(ReplyWriter, KeysPresentOnlyWhenTheyHoldTexts)
{
    // With no probes and no texts, the reply holds only an empty ngspiceWaveVector. The error and
    // warning keys are left out entirely.
    EXPECT_EQ(written(Case{}, 1), R"({"ngspiceWaveVector":[]})");
    const Case errorsOnly{{probe("V(1)", {})}, {"e"}, {}, true};
    EXPECT_EQ(written(errorsOnly, 1), expected(errorsOnly));
    const Case warningsOnly{{probe("V(1)", {})}, {}, {"w"}, true};
    EXPECT_EQ(written(warningsOnly, 1), expected(warningsOnly));
}

TEST(ReplyWriter, CircuitNotLoadedAndPointLimit)
{
    const Case notLoaded{{probe("V(1)", {})}, {}, {}, false};
    EXPECT_EQ(written(notLoaded, 1), expected(notLoaded));

    // One point over probe_point_limit, with errors and warnings present, and then exactly at the
    // limit. Both must match the reference byte for byte.
    std::vector<WavePoint> many(probe_point_limit + 1, WavePoint{1e-9, 0.25});
    const Case tooMany{{probe("V(1)", many)}, {"e"}, {"w"}, true};
    EXPECT_EQ(written(tooMany, 8192), expected(tooMany));
    std::vector<WavePoint> limit(probe_point_limit, WavePoint{1, 2});
    const Case atLimit{{probe("V(1)", limit)}, {}, {}, true};
    EXPECT_EQ(written(atLimit, 8192), expected(atLimit));
}

TEST(ReplyWriter, ErrorReply)
{
    // error_reply_text must equal a reply holding only an ngspiceErrorMes list, including texts
    // with bytes that are not valid UTF-8.
    EXPECT_EQ(error_reply_text({time_out_text}), reply_text(nlohmann::json{{"ngspiceErrorMes", {time_out_text}}}));
    EXPECT_EQ(error_reply_text({"a \xff", "b"}), reply_text(nlohmann::json{{"ngspiceErrorMes", {"a \xff", "b"}}}));
}

TEST(ReplyWriter, PointsOfAProbeOrListThatDoesNotExistAreIgnored)
{
    // The writer knows only probe 0. Probe index 1 and list number point_list_count are both out
    // of range, and their points must leave the reply the same as for an empty V(1).
    ReplyWriter writer({"V(1)"});
    const double xy[2] = {1, 2};
    writer.addPoints(1, 0, reinterpret_cast<const char*>(xy), 1);
    writer.addPoints(0, point_list_count, reinterpret_cast<const char*>(xy), 1);
    EXPECT_EQ(writer.finish({}, {}, true), expected(Case{{probe("V(1)", {})}, {}, {}, true}));
}

}  // namespace
