// A web page can fail WebSocket handshakes as fast as it likes: a foreign
// origin, a plain HTTP request to the WebSocket port, a bad handshake, one
// connection too many, a request it never finishes. Each kind gets at most
// a log line a second, the first as it always was and the next counting
// those left out, so a burst cannot grow the log; the host stays served.

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Eventually.h"
#include "common/TestNames.h"
#include "support/EngineProcess.h"
#include "support/ErrorReplies.h"
#include "support/TcpConnection.h"
#include "support/WebSocketClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using tarnek_test::EngineProcess;
using tarnek_test::kMissingOperation;
using tarnek_test::TcpConnection;
using tarnek_test::WebSocketClient;

constexpr int kBurst = 2000;

// An opening handshake as a browser sends it; `key` empty leaves out the
// Sec-WebSocket-Key header, which makes it a bad one.
std::string upgrade_request(unsigned short port, const std::string& origin, const std::string& key)
{
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
           + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           + (key.empty() ? "" : "Sec-WebSocket-Key: " + key + "\r\n") + "Sec-WebSocket-Version: 13\r\n"
           + (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "\r\n";
}

std::string foreign_page(unsigned short port)
{
    return upgrade_request(port, "http://b.example", "dGhlIHNhbXBsZSBub25jZQ==");
}

std::string plain_http(unsigned short port)
{
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

std::string without_key(unsigned short port)
{
    return upgrade_request(port, "", "");
}

std::string native_client(unsigned short port)
{
    return upgrade_request(port, "", "dGhlIHNhbXBsZSBub25jZQ==");
}

std::string cut_short(unsigned short)
{
    return "GET / HTTP/1.1\r\n";
}

struct FailureCase
{
    const char* name;
    std::string (*request)(unsigned short port);
    // The start of the engine's answer; none when the client hangs up
    // without waiting for one.
    std::optional<std::string> answer;
    const char* line;  // the library's line, without time and level
    int held;          // connections kept open beside the host's, up to the limit
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The engine's lines of one text, with or without a note of those left out.
struct Tally
{
    int lines = 0;
    int plain = 0;  // without a note
    long counted = 0;
};

Tally tally(const std::string& log, const std::string& text)
{
    static const std::regex line(
        R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[error\] (.*?)(?: \((\d+) more failed since the last report\))?)");
    Tally found;
    std::istringstream lines(log);
    for (std::string each; std::getline(lines, each);) {
        std::smatch match;
        if (!std::regex_match(each, match, line) || match[1] != text)
            continue;
        ++found.lines;
        if (match[2].matched)
            found.counted += std::stol(match[2]);
        else
            ++found.plain;
    }
    return found;
}

std::size_t line_count(const std::string& text)
{
    std::size_t lines = 0;
    for (const char ch : text)
        lines += ch == '\n';
    return lines;
}

// A log too long to show in full: its size and first lines.
std::string summary(const std::string& log)
{
    std::size_t end = 0;
    for (int i = 0; i < 12 && end != std::string::npos; ++i)
        end = log.find('\n', end + (i > 0));
    return std::to_string(line_count(log)) + " lines, beginning:\n" + log.substr(0, end);
}

// True when `client` is served: a message gets its reply.
bool served(WebSocketClient& client)
{
    return client.sendText("{}") && client.receiveText() == kMissingOperation;
}

class FailedHandshakes : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(FailedHandshakes, ABurstAddsALineASecondAndTheHostIsStillServed)
{
    const FailureCase& c = GetParam();
    EngineProcess engine;
    const std::optional<int> ready = engine.waitReady();
    ASSERT_TRUE(ready) << engine.readStderr();
    const auto port = static_cast<unsigned short>(*ready);
    WebSocketClient host(port);
    ASSERT_EQ(tarnek_test::http_exchange(tarnek_test::claim_request("http://a.example")).substr(0, 15),
              "HTTP/1.1 200 OK");
    ASSERT_TRUE(engine.waitForLog("Activation confirmed. Server is operational.\n")) << engine.readLog();
    std::vector<std::unique_ptr<WebSocketClient>> held;
    for (int i = 0; i < c.held; ++i)
        held.push_back(std::make_unique<WebSocketClient>(port));
    ASSERT_TRUE(served(host));
    const std::string request = c.request(port);
    const std::size_t logBefore = engine.readLog().size();
    const auto newLog = [&] { return engine.readLog().substr(logBefore); };

    // The burst, then on until a line tells of those left out. An answered
    // failure is logged (or counted) before its answer ends.
    const Clock::time_point start = Clock::now();
    int failed = 0;
    bool refused = true;
    std::string answer;
    const auto fail = [&] {
        ++failed;
        if (c.answer) {
            answer = tarnek_test::http_exchange(request, port);
            refused = answer.rfind(*c.answer, 0) == 0;
        } else {
            TcpConnection("127.0.0.1", port).send(request);
        }
        return refused;
    };
    while (failed < kBurst && fail()) {
    }
    const bool reported = refused && eventually([&] { return tally(newLog(), c.line).counted > 0 || !fail(); });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(refused) << "handshake " << failed << " answered:\n" << answer;
    ASSERT_TRUE(reported) << summary(newLog());

    // The first line as it always was, then a line a second at most. Each
    // failure has a line or is counted in one, but for those still on their
    // way when the client does not wait for an answer.
    const std::string log = newLog();
    const Tally lines = tally(log, c.line);
    const auto mostLines = static_cast<std::size_t>(1 + seconds);
    EXPECT_EQ(lines.plain, 1) << summary(log);
    EXPECT_LE(static_cast<std::size_t>(lines.lines), mostLines)
        << failed << " failed in " << seconds << " s: " << summary(log);
    if (c.answer)
        EXPECT_EQ(lines.lines + lines.counted, failed) << summary(log);
    else
        EXPECT_LE(lines.lines + lines.counted, failed) << summary(log);
    // Beside them, at most the engine's own refusal lines, paced alike.
    EXPECT_LE(line_count(log), 2 * mostLines) << summary(log);

    EXPECT_TRUE(served(host));
    EXPECT_TRUE(engine.running());
}

INSTANTIATE_TEST_SUITE_P(
    Host, FailedHandshakes,
    ::testing::Values(
        FailureCase{"ForeignOrigin", foreign_page, "HTTP/1.1 403 Forbidden", "Handshake ended with HTTP error: 403", 0},
        FailureCase{"PlainHttpRequest", plain_http, "HTTP/1.1 426 Upgrade Required",
                    "Handshake ended with HTTP error: 426", 0},
        FailureCase{"BadHandshake", without_key, "HTTP/1.1 400 Bad Request", "Handshake ended with HTTP error: 400", 0},
        FailureCase{"OverTheConnectionLimit", native_client, "HTTP/1.1 503 Service Unavailable",
                    "Handshake ended with HTTP error: 503", 31},
        FailureCase{"RequestCutShort", cut_short, std::nullopt,
                    "handle_read_handshake error: websocketpp.transport:7 (End of File)", 0}),
    tarnek_test::named_by(&FailureCase::name));

}  // namespace
