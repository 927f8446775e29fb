// Only the page that claimed the engine drives it. A browser names a page's
// origin in its claim and in its WebSocket handshake: a handshake naming an
// origin is served when the engine was claimed from exactly that origin and
// refused at the handshake otherwise, without ending the engine. Native
// clients, which send no Origin header, are served as ever.

#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/Eventually.h"
#include "common/TestNames.h"
#include "support/EngineProcess.h"
#include "support/ErrorReplies.h"
#include "support/TcpConnection.h"
#include "support/WebSocketClient.h"

namespace {

using tarnek_test::EngineProcess;
using tarnek_test::kMissingOperation;
using tarnek_test::WebSocketClient;

const std::optional<std::string> kNoOrigin;
const std::optional<std::string> kOriginA = "http://a.example";
const std::optional<std::string> kOriginB = "http://b.example";

std::string refusal_line(const std::string& origin)
{
    return "WebSocket connection refused: origin \"" + origin + "\" is not the origin that claimed the engine";
}

// True when `client` is served: a message gets its reply.
bool served(WebSocketClient& client)
{
    return client.sendText("{}") && client.receiveText() == kMissingOperation;
}

// A WebSocket opened as a page of `origin` opens (or a native client, without
// an origin): the client, or nothing with the refusal in `*refusal`.
std::unique_ptr<WebSocketClient> open_websocket(unsigned short port, const std::optional<std::string>& origin,
                                                std::string* refusal)
{
    try {
        return std::make_unique<WebSocketClient>(port, "127.0.0.1", tarnek_test::kDeadline, origin);
    } catch (const std::runtime_error& e) {
        *refusal = e.what();
        return nullptr;
    }
}

enum class Claim { None, WithoutOrigin, FromA };

struct OriginCase
{
    const char* name;
    Claim claim;
    std::optional<std::string> origin;  // of the WebSocket handshake
    bool served;
};

void PrintTo(const OriginCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebSocketOrigin : public ::testing::TestWithParam<OriginCase>
{
};

TEST_P(WebSocketOrigin, ServesOnlyTheClaimersPage)
{
    const OriginCase& c = GetParam();
    EngineProcess engine;
    const std::optional<int> ready = engine.waitReady();
    ASSERT_TRUE(ready) << engine.readStderr();
    const auto port = static_cast<unsigned short>(*ready);
    // Open before the claim and served throughout.
    WebSocketClient native(port);
    if (c.claim != Claim::None) {
        const std::string answer =
            tarnek_test::http_exchange(tarnek_test::claim_request(c.claim == Claim::FromA ? kOriginA : kNoOrigin));
        ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    }

    std::string refusal;
    const std::unique_ptr<WebSocketClient> page = open_websocket(port, c.origin, &refusal);
    if (c.served) {
        ASSERT_TRUE(page) << refusal;
        EXPECT_TRUE(served(*page));
    } else {
        EXPECT_FALSE(page) << "opened";
        EXPECT_NE(refusal.find("HTTP/1.1 403 Forbidden"), std::string::npos) << refusal;
        EXPECT_TRUE(engine.waitForLog(refusal_line(*c.origin) + "\n")) << engine.readLog();
    }
    EXPECT_TRUE(served(native));
    EXPECT_TRUE(engine.running());
}

INSTANTIATE_TEST_SUITE_P(Host, WebSocketOrigin,
                         ::testing::Values(OriginCase{"PageOfAnUnclaimedEngine", Claim::None, kOriginA, false},
                                           OriginCase{"ClaimersPage", Claim::FromA, kOriginA, true},
                                           OriginCase{"OtherPage", Claim::FromA, kOriginB, false},
                                           OriginCase{"NativeClientBesideTheClaimer", Claim::FromA, kNoOrigin, true},
                                           OriginCase{"PageWhenClaimedWithoutOrigin", Claim::WithoutOrigin, kOriginA,
                                                      false}),
                         tarnek_test::named_by(&OriginCase::name));

TEST(WebSocketOriginLog, RefusalsAreLoggedAtMostALineASecondCountingTheRest)
{
    EngineProcess engine;
    const std::optional<int> ready = engine.waitReady();
    ASSERT_TRUE(ready) << engine.readStderr();
    const auto port = static_cast<unsigned short>(*ready);
    WebSocketClient native(port);
    ASSERT_EQ(tarnek_test::http_exchange(tarnek_test::claim_request(kOriginA)).substr(0, 15), "HTTP/1.1 200 OK");

    // A page that retries without pause, until a line reports refusals that
    // got no line of their own. Each refusal is logged (or counted) before
    // its answer comes back.
    int refused = 0;
    const bool counted = eventually([&] {
        std::string refusal;
        if (open_websocket(port, kOriginB, &refusal)) {
            ADD_FAILURE() << "a foreign page was served";
            return true;
        }
        ++refused;
        return engine.readLog().find(" more refused since the last report)\n") != std::string::npos;
    });
    ASSERT_TRUE(counted) << engine.readLog();

    // Every refusal is in the log once: as a line, or counted in the next.
    const std::string log = engine.readLog();
    const std::regex line(R"(WebSocket connection refused: origin "http://b\.example" is not the origin that claimed )"
                          R"(the engine(?: \((\d+) more refused since the last report\))?\n)");
    int lines = 0;
    int unlogged = 0;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), line); match != std::sregex_iterator(); ++match) {
        ++lines;
        if ((*match)[1].matched)
            unlogged += std::stoi((*match)[1]);
    }
    EXPECT_EQ(lines + unlogged, refused) << log;
    EXPECT_LT(lines, refused) << log;
    EXPECT_TRUE(served(native));
    EXPECT_TRUE(engine.running());
}

}  // namespace
