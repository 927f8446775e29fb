/*
 * Checks the pacing of WebSocketErrorLog, a websocketpp logger that writes known failed-handshake
 * and connection-reset texts at most about once a second each and counts the repeats it holds
 * back. Tests pass explicit times offset from kStart, so pacing never depends on the real clock,
 * and read the lines back from a string stream with their time stamps removed. A paced text is
 * written once a second has passed since its last written line, carrying the count held back since
 * then; other texts are written every time, and lines on channels that are off are neither written
 * nor counted.
 */
#include "server/WebSocketErrorLog.h"

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"

namespace {

using namespace std::chrono_literals;
using websocketpp::log::elevel;
using Clock = WebSocketErrorLog::Clock;

// The epoch time point; every write time is an offset from it.
const Clock::time_point kStart{};

// A log set up as the WebSocket server sets up its own, writing into `out`.
struct LogFixture
{
    LogFixture()
    {
        // The constructor's channel set bounds what may be enabled; this turns on those same
        // channels, everything but devel.
        log.set_channels(elevel::all ^ elevel::devel);
        log.set_ostream(&out);
    }

    // The lines written since the last call, without their time stamps,
    // which must be there as the library writes them.
    std::vector<std::string> take()
    {
        // The library prefixes each line with a bracketed date and time to the second; only the
        // text after it is kept.
        static const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*))");
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            std::smatch match;
            // A line without a stamp is kept with a marker prefix, so the comparison fails and
            // shows it.
            if (std::regex_match(line, match, stamp))
                lines.push_back(match[1]);
            else
                lines.push_back("no time stamp: " + line);
        }
        // Empties the stream so the next call sees only new lines.
        out.str("");
        return lines;
    }

    std::ostringstream out;
    WebSocketErrorLog log{elevel::all ^ elevel::devel, websocketpp::log::channel_type_hint::error};
};

using Lines = std::vector<std::string>;

struct PacedCase
{
    const char* name;
    websocketpp::log::level channel;
    const char* text;
};

void PrintTo(const PacedCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebSocketErrorLogPaced : public ::testing::TestWithParam<PacedCase>
{
};

TEST_P(WebSocketErrorLogPaced, FirstOfABurstAsItIsThenALineASecondCountingTheRest)
{
    const PacedCase& c = GetParam();
    // Info lines carry "[info] "; the other rows use rerror, written as "[error] ".
    const std::string level = c.channel == elevel::info ? "[info] " : "[error] ";
    LogFixture f;
    f.log.write(c.channel, c.text, kStart);
    EXPECT_EQ(f.take(), Lines{level + c.text});

    // A client failing its handshakes without pause.
    for (auto at = 10ms; at < 1000ms; at += 10ms)
        f.log.write(c.channel, c.text, kStart + at);
    // The 99 writes from 10 ms to 990 ms come within a second of the written one, so all are held
    // back and counted.
    EXPECT_EQ(f.take(), Lines{});

    f.log.write(c.channel, c.text, kStart + 1000ms);
    // At 1000 ms a full second has passed, so the line goes out with the 99 held back.
    EXPECT_EQ(f.take(), Lines{level + c.text + " (99 more failed since the last report)"});
    f.log.write(c.channel, c.text, kStart + 1500ms);
    // Only 500 ms after the last written line: held back and counted as one.
    EXPECT_EQ(f.take(), Lines{});

    // After a quiet spell the next one is written at once, telling of the
    // one left out before it.
    f.log.write(c.channel, c.text, kStart + 60s);
    // 59 seconds later the line is written at once, reporting that one.
    EXPECT_EQ(f.take(), Lines{level + c.text + " (1 more failed since the last report)"});
    f.log.write(c.channel, c.text, kStart + 120s);
    // Nothing was held back since the last line, so it carries no count.
    EXPECT_EQ(f.take(), Lines{level + c.text});
}

// The lines websocketpp 0.8.2 writes for a failed handshake.
INSTANTIATE_TEST_SUITE_P(
    FailedHandshake, WebSocketErrorLogPaced,
    ::testing::Values(
        PacedCase{"HttpError", elevel::rerror, "Handshake ended with HTTP error: 403"},
        PacedCase{"RequestCutShort", elevel::rerror,
                  "handle_read_handshake error: websocketpp.transport:7 (End of File)"},
        PacedCase{"AnswerCutShort", elevel::rerror,
                  "handle_write_http_response error: websocketpp.transport:2 (Underlying Transport Error)"},
        PacedCase{"ReadReset", elevel::info, "asio async_read_at_least error: system:104 (Connection reset by peer)"},
        PacedCase{"WriteReset", elevel::info, "asio async_write error: system:104 (Connection reset by peer)"},
        PacedCase{"PeerGone", elevel::info,
                  "Error getting remote endpoint: system:107 (Transport endpoint is not connected)"}),
    tarnek_test::named_by(&PacedCase::name));

TEST(WebSocketErrorLog, EachTextHasAPaceOfItsOwn)
{
    LogFixture f;
    const std::string forbidden = "Handshake ended with HTTP error: 403";
    const std::string upgrade = "Handshake ended with HTTP error: 426";
    const std::string dropped = "handle_read_handshake error: websocketpp.transport:7 (End of File)";
    // forbidden goes out at 0 to 40 ms and upgrade at 5 to 45 ms: each text's first line is
    // written and its other four go on its own tally.
    for (auto at = 0ms; at < 50ms; at += 10ms) {
        f.log.write(elevel::rerror, forbidden, kStart + at);
        f.log.write(elevel::rerror, upgrade, kStart + at + 5ms);
    }
    // A third paced text is written on its first appearance, whatever the others did.
    f.log.write(elevel::rerror, dropped, kStart + 60ms);
    EXPECT_EQ(f.take(), (Lines{"[error] " + forbidden, "[error] " + upgrade, "[error] " + dropped}));

    // upgrade was last written at 5 ms and forbidden at 0 ms, so a second has passed for both;
    // dropped was written at 60 ms, only 960 ms before 1020 ms, so it is held back.
    f.log.write(elevel::rerror, upgrade, kStart + 1005ms);
    f.log.write(elevel::rerror, forbidden, kStart + 1010ms);
    f.log.write(elevel::rerror, dropped, kStart + 1020ms);
    EXPECT_EQ(f.take(), (Lines{"[error] " + upgrade + " (4 more failed since the last report)",
                               "[error] " + forbidden + " (4 more failed since the last report)"}));
}

TEST(WebSocketErrorLog, OtherLinesAreWrittenEveryTimeAsTheyAre)
{
    LogFixture f;
    const struct
    {
        websocketpp::log::level channel;
        std::string text;
        std::string line;
    } others[] = {
        // The end of an open connection.
        {elevel::rerror, "handle_read_frame error: websocketpp.transport:7 (End of File)",
         "[error] handle_read_frame error: websocketpp.transport:7 (End of File)"},
        {elevel::warn, "got non-close frame while closing", "[warning] got non-close frame while closing"},
        {elevel::fatal, "handle_write_frame error: system:32 (Broken pipe)",
         "[fatal] handle_write_frame error: system:32 (Broken pipe)"},
        {elevel::library, "asio listen error: system:98 (Address already in use)",
         "[library] asio listen error: system:98 (Address already in use)"},
        // A paced text inside another line is not one.
        {elevel::rerror, "Note: Handshake ended with HTTP error: 403",
         "[error] Note: Handshake ended with HTTP error: 403"},
    };
    for (const auto& other : others) {
        // Three writes at the same instant: texts that are not paced are never held back.
        for (int i = 0; i < 3; ++i)
            f.log.write(other.channel, other.text, kStart);
        EXPECT_EQ(f.take(), (Lines{other.line, other.line, other.line})) << other.text;
    }
    // As the library calls it, with a C string.
    f.log.write(elevel::warn, "got frame in state closed");
    f.log.write(elevel::warn, "got frame in state closed");
    EXPECT_EQ(f.take(), (Lines{"[warning] got frame in state closed", "[warning] got frame in state closed"}));
}

TEST(WebSocketErrorLog, LinesOnChannelsThatAreOffAreNeitherWrittenNorCounted)
{
    LogFixture f;
    const std::string reset = "asio async_read_at_least error: system:104 (Connection reset by peer)";
    // With info off, the resets below are dropped without counting; devel was never on.
    f.log.clear_channels(elevel::info);
    for (auto at = 0ms; at < 50ms; at += 10ms)
        f.log.write(elevel::info, reset, kStart + at);
    f.log.write(elevel::devel, "Handshake ended with HTTP error: 400", kStart);
    EXPECT_EQ(f.take(), Lines{});

    f.log.set_channels(elevel::info);
    // The line carries no count, because the dropped lines were never tallied.
    f.log.write(elevel::info, reset, kStart + 60ms);
    EXPECT_EQ(f.take(), Lines{"[info] " + reset});
}

}  // namespace
