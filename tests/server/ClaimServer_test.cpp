/*
 * Tests the HTTP endpoint through which a host claims the engine once. The pure parts are checked
 * on their own: splitting a request head into method, target, version and Origin, deciding what
 * counts as a claim, and the exact reply bytes. EngineClaim is checked too; it records the first
 * claimer's Origin and later decides which WebSocket handshakes to admit. ClaimServerTest then
 * runs a real ClaimServer on a loopback port on its own thread, sharing one EngineClaim with the
 * test, and drives it over TCP.
 */
#include "server/ClaimServer.h"

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "serverTestSupport.h"
#include "support/TcpConnection.h"

namespace {

using namespace std::chrono_literals;
using tarnek_test::http_exchange;
using tarnek_test::TcpConnection;

// Exact reply bytes; the Content-Length of 20 matches the length of the JSON body.
const std::string kGranted =
    "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
    "Content-Length: 20\r\n\r\n{\"status\":\"success\"}";
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\n\r\n";
// Head of the refusal only; the body is compared separately, and its byte count must equal the
// declared length of 118.
const std::string kRefusedHead =
    "HTTP/1.1 403 Forbidden\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
    "Content-Length: 118\r\n\r\n";
// The refusal's text as the host knows it, spelled out in code points.
const std::string kRefusedMessage =
    "\u8be5\u5f15\u64ce\u5df2\u7ecf\u88ab\u4f7f\u7528\u8fc7\u4e00\u6b21\uff0c"
    "\u9700\u8981\u91cd\u65b0\u521d\u59cb\u5316\u5f15\u64ce\u6216\u8005\u91cd\u65b0\u6253\u5f00\u5f15\u64ce";

TEST(Server, RequestHeadWords)
{
    // Words are split on runs of spaces and tabs, and leading blanks are skipped. Any word the
    // request line lacks comes back empty.
    const struct
    {
        const char* head;
        const char* method;
        const char* target;
        const char* version;
    } cases[] = {
        {"GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "GET", "/a", "HTTP/1.1"},
        {"  POST\t/b   HTTP/1.0\r\n\r\n", "POST", "/b", "HTTP/1.0"},
        {"GET\r\n\r\n", "GET", "", ""},
        {"GET /only\r\n\r\n", "GET", "/only", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const ClaimRequest request = parse_request_head(c.head);
        EXPECT_EQ(request.method, c.method) << c.head;
        EXPECT_EQ(request.target, c.target) << c.head;
        EXPECT_EQ(request.version, c.version) << c.head;
    }
}

struct OriginCase
{
    const char* name;
    const char* head;
    std::optional<std::string> origin;
};

// Prints a case as its name alone, so failure output shows the name instead of the raw head.
void PrintTo(const OriginCase& c, std::ostream* os)
{
    *os << c.name;
}

class OriginOfTheRequest : public ::testing::TestWithParam<OriginCase>
{
};

TEST_P(OriginOfTheRequest, IsTheOriginHeadersValue)
{
    EXPECT_EQ(parse_request_head(GetParam().head).origin, GetParam().origin);
}

// Origin is looked up only among header lines between the request line and the first empty line.
// The name matches in any letter case but must match whole, blanks around the colon and value are
// dropped, and the value keeps its case. A present but empty header yields an empty string, not
// nullopt, and repeated Origin lines are joined with ", ".
INSTANTIATE_TEST_SUITE_P(
    Server, OriginOfTheRequest,
    ::testing::Values(
        OriginCase{"NoHeaders", "GET /a HTTP/1.1\r\n\r\n", std::nullopt},
        OriginCase{"OtherHeadersOnly", "GET /a HTTP/1.1\r\nHost: x\r\nReferer: http://a.example/\r\n\r\n",
                   std::nullopt},
        OriginCase{"Plain", "GET /a HTTP/1.1\r\nHost: x\r\nOrigin: http://a.example\r\n\r\n", "http://a.example"},
        OriginCase{"NameInAnyCase", "GET /a HTTP/1.1\r\noRIGIN: http://a.example\r\n\r\n", "http://a.example"},
        OriginCase{"BlanksAroundDropped", "GET /a HTTP/1.1\r\nOrigin \t:\t http://a.example:8080 \r\n\r\n",
                   "http://a.example:8080"},
        OriginCase{"ValueKeptAsSent", "GET /a HTTP/1.1\r\nOrigin: HTTP://A.example/Path\r\n\r\n",
                   "HTTP://A.example/Path"},
        OriginCase{"NullIsAnOrigin", "GET /a HTTP/1.1\r\nOrigin: null\r\n\r\n", "null"},
        OriginCase{"EmptyValueIsStillAHeader", "GET /a HTTP/1.1\r\nOrigin:\r\n\r\n", ""},
        OriginCase{"RepeatedLinesJoined", "GET /a HTTP/1.1\r\nOrigin: http://a.example\r\nOrigin: null\r\n\r\n",
                   "http://a.example, null"},
        OriginCase{"LongerNameIsAnotherHeader", "GET /a HTTP/1.1\r\nOrigin-X: http://a.example\r\n\r\n", std::nullopt},
        OriginCase{"LineWithoutColonSkipped", "GET /a HTTP/1.1\r\nOrigin\r\nOrigin: null\r\n\r\n", "null"},
        OriginCase{"OnlyInTheRequestLine", "GET /Origin:x HTTP/1.1\r\n\r\n", std::nullopt},
        OriginCase{"AfterTheEmptyLineIsBody", "GET /a HTTP/1.1\r\n\r\nOrigin: http://a.example\r\n\r\n", std::nullopt}),
    tarnek_test::named_by(&OriginCase::name));

TEST(Server, WhatCountsAsAClaim)
{
    // A claim is a GET in capitals whose target carries the path and query of the first case. A
    // prefix path, an absolute URL or an extra query parameter still count. Another method,
    // another type value or different letter case in the path do not.
    const struct
    {
        const char* method;
        const char* target;
        bool claim;
    } cases[] = {
        {"GET", "/eda_simulation_server?type=test", true},
        {"GET", "/api/eda_simulation_server?type=test&x=1", true},
        {"GET", "http://127.0.0.1:17965/eda_simulation_server?type=test", true},
        {"POST", "/eda_simulation_server?type=test", false},
        {"HEAD", "/eda_simulation_server?type=test", false},
        {"get", "/eda_simulation_server?type=test", false},
        {"GET", "/eda_simulation_server?type=other", false},
        {"GET", "/EDA_simulation_server?type=test", false},
        {"GET", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_claim({c.method, c.target, "HTTP/1.1", std::nullopt}), c.claim) << c.method << " " << c.target;
}

TEST(Server, RepliesByteForByte)
{
    EXPECT_EQ(claim_granted_response(), kGranted);
    EXPECT_EQ(not_found_response(), kNotFound);
    const std::string refused = claim_refused_response();
    ASSERT_EQ(refused.substr(0, kRefusedHead.size()), kRefusedHead);
    const std::string body = refused.substr(kRefusedHead.size());
    // Changing the message text therefore also needs a matching Content-Length in the head.
    EXPECT_EQ(body.size(), 118u);
    EXPECT_EQ(body, "{\"status\":\"error\",\"message\":\"" + kRefusedMessage + "\"}");
}

const std::optional<std::string> kNoOrigin;
const std::optional<std::string> kOriginA = "http://a.example";
const std::optional<std::string> kOriginB = "http://b.example";
const std::optional<std::string> kNullOrigin = "null";

// One admission decision: whether a claim was taken, with which Origin, and the Origin of the
// later handshake.
struct AdmissionCase
{
    const char* name;
    bool claimed;
    std::optional<std::string> claimOrigin;      // the claim request's Origin, when claimed
    std::optional<std::string> handshakeOrigin;  // the WebSocket handshake's
    bool admitted;
};

void PrintTo(const AdmissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebSocketAdmission : public ::testing::TestWithParam<AdmissionCase>
{
};

TEST_P(WebSocketAdmission, FollowsTheClaimersOrigin)
{
    const AdmissionCase& c = GetParam();
    EngineClaim claim;
    if (c.claimed) {
        ASSERT_TRUE(claim.take(c.claimOrigin));
    }
    EXPECT_EQ(claim.admits(c.handshakeOrigin), c.admitted);
}

// A handshake without Origin is admitted whether or not a claim exists. One with an Origin, even
// "null" or empty, is admitted only after a claim whose Origin is the same exact text. So scheme
// case or a trailing slash makes two Origins differ, and a claim without Origin admits no page at
// all.
INSTANTIATE_TEST_SUITE_P(
    Server, WebSocketAdmission,
    ::testing::Values(AdmissionCase{"NativeClientUnclaimed", false, kNoOrigin, kNoOrigin, true},
                      AdmissionCase{"PageUnclaimed", false, kNoOrigin, kOriginA, false},
                      AdmissionCase{"NullPageUnclaimed", false, kNoOrigin, kNullOrigin, false},
                      AdmissionCase{"ClaimersPage", true, kOriginA, kOriginA, true},
                      AdmissionCase{"OtherPage", true, kOriginA, kOriginB, false},
                      AdmissionCase{"NativeClientBesideTheClaimer", true, kOriginA, kNoOrigin, true},
                      AdmissionCase{"PageWhenClaimedWithoutOrigin", true, kNoOrigin, kOriginA, false},
                      AdmissionCase{"NullPageWhenClaimedWithoutOrigin", true, kNoOrigin, kNullOrigin, false},
                      AdmissionCase{"NativeClientClaimedWithoutOrigin", true, kNoOrigin, kNoOrigin, true},
                      AdmissionCase{"NullPageOfANullClaimer", true, kNullOrigin, kNullOrigin, true},
                      AdmissionCase{"NullPageOfAnotherClaimer", true, kOriginA, kNullOrigin, false},
                      AdmissionCase{"PageOfANullClaimer", true, kNullOrigin, kOriginA, false},
                      AdmissionCase{"EmptyOriginIsNoMissingOne", true, kNoOrigin, std::string(), false},
                      AdmissionCase{"ComparedAsExactText", true, kOriginA, std::string("HTTP://a.example"), false},
                      AdmissionCase{"TrailingSlashDiffers", true, kOriginA, std::string("http://a.example/"), false}),
    tarnek_test::named_by(&AdmissionCase::name));

// Only the first take succeeds; later ones, even without Origin, neither succeed nor replace the
// recorded Origin.
TEST(Server, OnlyTheFirstClaimRecordsItsOrigin)
{
    EngineClaim claim;
    EXPECT_TRUE(claim.take(kOriginA));
    EXPECT_FALSE(claim.take(kOriginB));
    EXPECT_FALSE(claim.take(kNoOrigin));
    EXPECT_TRUE(claim.admits(kOriginA));
    EXPECT_FALSE(claim.admits(kOriginB));
}

// A claim endpoint on a free port of this process, served on its own thread.
class ClaimServerTest : public ::testing::Test
{
protected:
    // Binding port 0 lets the system pick a free port, which is read back afterwards; serve then
    // runs on its own thread until TearDown stops it. The callback runs on the server thread for
    // each refused second claim, hence the atomic counter.
    void start(ClaimServer::Limits limits = {})
    {
        server_ = std::make_unique<ClaimServer>(
            claim_, [this] { ++secondClaims_; }, limits);
        ASSERT_TRUE(server_->open("127.0.0.1", 0));
        port_ = server_->port();
        ASSERT_NE(port_, 0);
        thread_ = std::thread([this] { server_->serve(); });
    }
    // stop comes before join so that serve returns and the join cannot hang; a test that never
    // called start has neither to undo.
    void TearDown() override
    {
        if (server_)
            server_->stop();
        if (thread_.joinable())
            thread_.join();
    }
    std::string log() const { return console_.text(); }

    // Declared before server_, so the capture and the shared claim both outlive the server that
    // logs to one and uses the other.
    CapturedConsole console_;
    EngineClaim claim_;
    std::unique_ptr<ClaimServer> server_;
    std::thread thread_;
    unsigned short port_ = 0;
    std::atomic<int> secondClaims_{0};
};

TEST_F(ClaimServerTest, FirstClaimGrantedSecondRefused)
{
    start();
    // Requests of any kind before the claim leave the endpoint unclaimed.
    EXPECT_EQ(http_exchange("POST /eda_simulation_server?type=test HTTP/1.1\r\n\r\n", port_), kNotFound);
    EXPECT_EQ(http_exchange("GET /eda_simulation_server?type=other HTTP/1.1\r\n\r\n", port_), kNotFound);
    EXPECT_EQ(http_exchange("get /eda_simulation_server?type=test HTTP/1.1\r\n\r\n", port_), kNotFound);

    // The granted claim logs the activation line and leaves the second-claim callback untouched.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(), port_), kGranted);
    EXPECT_NE(log().find("Activation confirmed. Server is operational.\n"), std::string::npos);
    EXPECT_EQ(secondClaims_, 0);

    // Bytes after the empty line (a body) are ignored.
    const std::string refused =
        http_exchange("GET /x/eda_simulation_server?type=test HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", port_);
    // A claim with another prefix path and HTTP/1.0 still counts; as the second one it is refused
    // and fires the callback exactly once.
    EXPECT_EQ(refused, claim_refused_response());
    EXPECT_EQ(secondClaims_, 1);
    EXPECT_NE(log().find("This engine has already been used once. Please restart the engine to reinitialize\n"),
              std::string::npos);
}

TEST_F(ClaimServerTest, TheGrantedClaimsOriginIsRecordedBeforeItsAnswer)
{
    start();
    // A claim that was not granted records nothing.
    EXPECT_EQ(http_exchange("GET /elsewhere HTTP/1.1\r\nOrigin: http://b.example\r\n\r\n", port_), kNotFound);
    EXPECT_FALSE(claim_.admits(kOriginB));

    // Read on this thread, written on the server's: once the answer is in,
    // the claimer's page is admitted.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(kOriginA), port_), kGranted);
    EXPECT_TRUE(claim_.admits(kOriginA));
    EXPECT_FALSE(claim_.admits(kOriginB));

    // The refused second claim changes nothing.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(kOriginB), port_), claim_refused_response());
    EXPECT_EQ(secondClaims_, 1);
    EXPECT_TRUE(claim_.admits(kOriginA));
    EXPECT_FALSE(claim_.admits(kOriginB));
}

TEST_F(ClaimServerTest, ClientLeavingEarlyIsOnlyLogged)
{
    start();
    {
        TcpConnection quiet("127.0.0.1", port_);
    }  // closes without a word
    {
        TcpConnection partial("127.0.0.1", port_);
        partial.send("GET /eda_simulation_server?type=test HTTP/1.1\r\n");  // no empty line
    }
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(), port_), kGranted);
    const std::string text = log();
    // Counts every occurrence by restarting the search one byte past each match; each of the two
    // early leavers must produce exactly one warning.
    std::size_t warnings = 0;
    for (std::size_t at = 0; (at = text.find("[Warning] Client disconnected (EOF).\n", at)) != std::string::npos;
         ++at) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 2u) << text;
    EXPECT_EQ(secondClaims_, 0);  // the unfinished claim did not count
}

TEST_F(ClaimServerTest, SilentClientCannotHoldTheEndpoint)
{
    // A 8192-byte head limit and a 300 ms request deadline, matching the log text checked below;
    // the 20 s waits only bound the test should the server hang.
    start({8192, 300ms});
    TcpConnection silent("127.0.0.1", port_);
    // Served as soon as the silent one has been cut off.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(), port_, 20s), kGranted);
    // The silent client receives no bytes before its connection is closed.
    EXPECT_EQ(silent.receiveUntilClosed(20s), std::string());  // closed without an answer
    EXPECT_NE(log().find("[Error] No complete request within 300 ms; connection closed.\n"), std::string::npos);
}

TEST_F(ClaimServerTest, ClientsAreServedSideBySide)
{
    // With a 20 s deadline none of the four idle clients is cut off during the test, so answering
    // other clients meanwhile shows they are served side by side.
    start({8192, 20s});
    std::vector<std::unique_ptr<TcpConnection>> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(std::make_unique<TcpConnection>("127.0.0.1", port_));
    auto partial = std::make_unique<TcpConnection>("127.0.0.1", port_);
    partial->send("GET /eda_simulation_server?type=test HTTP/1.1\r\n");  // and no more

    // Answered while all four still wait for their own deadline.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(), port_), kGranted);
    EXPECT_EQ(http_exchange("GET /elsewhere HTTP/1.1\r\n\r\n", port_), kNotFound);
    silent.push_back(std::move(partial));
    for (const auto& client : silent) {
        std::string nothing;
        // A zero-wait receive must succeed with no bytes, meaning the connection is still open and
        // unanswered.
        EXPECT_TRUE(client->receive(nothing, 0ms)) << "cut off early";
        EXPECT_EQ(nothing, "");
    }
    // Neither a deadline nor a size error may have been logged by then.
    EXPECT_EQ(log().find("[Error]"), std::string::npos) << log();
}

TEST_F(ClaimServerTest, OversizedRequestIsCutOff)
{
    // A 1024-byte limit against a head of over 4 KB that never ends: the connection is closed
    // without a reply, and the engine can still be claimed afterwards.
    start({1024, 20s});
    TcpConnection big("127.0.0.1", port_);
    big.send("GET /eda_simulation_server?type=test HTTP/1.1\r\nX-Fill: " + std::string(4096, 'a'));
    EXPECT_EQ(big.receiveUntilClosed(20s), std::string());
    EXPECT_NE(log().find("[Error] Request head larger than 1024 bytes; connection closed.\n"), std::string::npos);
    EXPECT_EQ(http_exchange(tarnek_test::claim_request(), port_), kGranted);  // and the claim is still open
}

TEST(Server, ClaimEndpointReportsABusyPort)
{
    CapturedConsole console;
    EngineClaim claim;
    ClaimServer first(claim, [] {});
    ASSERT_TRUE(first.open("127.0.0.1", 0));
    ClaimServer second(claim, [] {});
    // The second server shares the claim, but opening on the first one's port must fail.
    EXPECT_FALSE(second.open("127.0.0.1", first.port()));
    // rfind at position 0 is a prefix test: the log must start with the bind error.
    EXPECT_EQ(console.text().rfind("HTTP Server Exception: bind: ", 0), 0u) << console.text();
}

}  // namespace
