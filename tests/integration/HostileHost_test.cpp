// A host that misbehaves, by mistake or on purpose: messages nested without
// end, idle connections by the hundred, too many connections, silent claim
// clients, a host that stops reading its stream. The engine stays up and
// bounded, and serves the next good request.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/Eventually.h"
#include "support/EngineProcess.h"
#include "support/ErrorReplies.h"
#include "support/RealtimeHost.h"
#include "support/TcpConnection.h"
#include "support/WebSocketClient.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tarnek_test::EngineOptions;
using tarnek_test::EngineProcess;
using tarnek_test::kDeadline;
using tarnek_test::kInvalidJson;
using tarnek_test::kMissingOperation;
using tarnek_test::TcpConnection;
using tarnek_test::WebSocketClient;

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

unsigned short ready_port(EngineProcess& engine)
{
    const std::optional<int> port = engine.waitReady();
    if (!port)
        throw std::runtime_error("the engine did not get ready: " + engine.readStderr());
    return static_cast<unsigned short>(*port);
}

// The claim endpoint starts on a thread of its own beside the WebSocket
// port: waits until it answers (a request that is no claim).
void wait_for_claim_endpoint()
{
    const bool answering = eventually(
        [] {
            try {
                return tarnek_test::http_exchange("GET /ready HTTP/1.1\r\n\r\n") == "HTTP/1.1 404 Not Found\r\n\r\n";
            } catch (const std::runtime_error&) {
                return false;
            }
        },
        kDeadline);
    if (!answering)
        throw std::runtime_error("the claim endpoint does not answer");
}

// True when `client` is served: a message gets its reply.
bool served(WebSocketClient& client)
{
    return client.sendText("{}") && client.receiveText() == kMissingOperation;
}

TEST(HostileHost, DeeplyNestedMessagesAreRefusedAndServingGoesOn)
{
    EngineProcess engine;
    WebSocketClient host(ready_port(engine));
    const int levels = 100000;
    const std::string head = R"({"module":"tavrolin","operation":"Stop_Tavrolin","params":)";
    const std::string arrays = head + R"({"x":)" + std::string(levels, '[') + std::string(levels, ']') + "}}";
    std::string objects = head;
    for (int i = 0; i < levels; ++i)
        objects += R"({"a":)";
    objects += "1" + std::string(levels, '}') + "}";

    for (const std::string& message : {arrays, objects}) {
        ASSERT_TRUE(host.sendText(message));
        EXPECT_EQ(host.receiveText(), kInvalidJson);
        EXPECT_TRUE(served(host));
    }
    EXPECT_TRUE(engine.running());
    EXPECT_EQ(count(engine.readLog(), "Message is not valid JSON: nested deeper than 64 levels\n"), 2u)
        << engine.readLog();
}

TEST(HostileHost, IdleConnectionsThatUseUpFileDescriptorsLeaveTheEngineServing)
{
    EngineOptions options;
    options.openFileLimit = 64;  // a few dozen connections use it up
    EngineProcess engine(options);
    const unsigned short port = ready_port(engine);
    WebSocketClient host(port);
    wait_for_claim_endpoint();

    std::vector<std::unique_ptr<TcpConnection>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<TcpConnection>("127.0.0.1", port));
    ASSERT_TRUE(engine.waitForLog("Cannot accept a WebSocket connection: Too many open files")) << engine.readLog();

    // Out of descriptors, the engine still answers a claim and its host.
    EXPECT_EQ(tarnek_test::http_exchange(tarnek_test::claim_request()).substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_TRUE(served(host));

    // It goes on trying to accept, paced, with a log line a second at most.
    ASSERT_TRUE(engine.waitForLog("more failed since the last report)\n")) << engine.readLog();
    const std::string log = engine.readLog();
    EXPECT_LE(count(log, "Cannot accept a WebSocket connection: "), 3u) << log;
    std::smatch retries;
    ASSERT_TRUE(std::regex_search(log, retries, std::regex(R"(\((\d+) more failed since the last report\))")));
    EXPECT_LE(std::stoi(retries[1]), 20) << "one try every 100 ms, not a spin";
    EXPECT_LE(count(log, "\n"), 12u) << log;

    // Once the idle connections are gone, new ones are accepted again.
    idle.clear();
    WebSocketClient second(port);
    EXPECT_TRUE(served(second));
    EXPECT_TRUE(served(host));
}

TEST(HostileHost, ConnectionsBeyondTheLimitAreRefusedWithoutEndingTheEngine)
{
    EngineProcess engine;
    const unsigned short port = ready_port(engine);
    std::vector<std::unique_ptr<WebSocketClient>> open;
    for (int i = 0; i < 32; ++i)
        open.push_back(std::make_unique<WebSocketClient>(port));

    for (int extra = 0; extra < 3; ++extra) {
        try {
            WebSocketClient refused(port);
            ADD_FAILURE() << "connection " << 33 + extra << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("HTTP/1.1 503 Service Unavailable"), std::string::npos) << e.what();
        }
    }
    // The refused connections have closed, and every open one is served.
    for (const auto& client : open)
        EXPECT_TRUE(served(*client));
    EXPECT_TRUE(engine.running());

    // The close of a connection that did open still ends the engine.
    open.back()->close();
    EXPECT_EQ(engine.waitExit(), 0);
}

TEST(HostileHost, SilentClaimClientsDoNotDelayAClaim)
{
    EngineProcess engine;
    ready_port(engine);
    wait_for_claim_endpoint();
    std::vector<std::unique_ptr<TcpConnection>> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(std::make_unique<TcpConnection>("127.0.0.1", tarnek_test::kClaimPort));

    EXPECT_EQ(tarnek_test::http_exchange(tarnek_test::claim_request()).substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_TRUE(engine.waitForLog("Activation confirmed. Server is operational.\n"));
    // Answered before any silent client reached its 5 s limit: all of them
    // are still connected, none cut off.
    EXPECT_EQ(engine.readLog().find("No complete request within"), std::string::npos) << engine.readLog();
    for (const auto& client : silent) {
        std::string nothing;
        EXPECT_TRUE(client->receive(nothing, 0ms));
        EXPECT_EQ(nothing, "");
    }
}

// The first message from the engine for which `wanted` holds, the ones
// before it dropped; none when the connection ends or the deadline passes.
std::optional<std::string> next_message(WebSocketClient& client, const std::function<bool(const std::string&)>& wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<std::string> text = client.receiveText();
        if (!text)
            return std::nullopt;
        if (wanted(*text))
            return text;
    }
    return std::nullopt;
}

// A chain of `length` resistors from a 5 V rail to ground, with a probe on
// the upper pin of each ("Resistor-<k>-lPin"). Run fast, it streams tens of
// megabytes a second; small probe rings keep the engine's own memory flat.
std::string probe_chain(int length)
{
    using namespace tarnek_test;
    std::string circuit =
        circuit_header() + circuit_item("Rail", "Rail-1", "Voltage=\"5\"") + circuit_item("Ground", "Ground-1");
    for (int k = 1; k <= length; ++k) {
        const std::string id = "Resistor-" + std::to_string(k);
        const std::string above = k == 1 ? "Rail-1-outnod" : "Resistor-" + std::to_string(k - 1) + "-rPin";
        circuit += circuit_item("Resistor", id, "Resistance=\"1 kΩ\"")
                   + circuit_item("Probe", id, "Vcrit=\"5000\" voltMes=\"lPin\"")
                   + circuit_wire("Connector-" + std::to_string(k), above, id + "-lPin");
    }
    return circuit + circuit_wire("Connector-0", "Resistor-" + std::to_string(length) + "-rPin", "Ground-1-Gnd");
}

TEST(HostileHost, HostThatStopsReadingCannotGrowTheEngine)
{
    constexpr std::size_t kMiB = 1 << 20;
    const char* const kSkipping = "Result stream: the host is not reading; frames are skipped until it reads again\n";
    const std::size_t kBound = 128 * kMiB;  // 64 MiB of frames may wait; the rest is the engine's own churn
    EngineProcess engine;
    WebSocketClient host(ready_port(engine));
    ASSERT_TRUE(host.sendText(tarnek_test::start_message(probe_chain(20))));
    ASSERT_TRUE(host.sendText(tarnek_test::speed_message("100")));
    for (int i = 0; i < 10; ++i)  // the stream in full flow
        ASSERT_TRUE(host.receiveText());
    const std::optional<std::size_t> before = engine.residentBytes();
    ASSERT_TRUE(before);

    // The host stops reading. Once what waits for it reaches the bound, the
    // engine skips frames, and its memory stays put from then on.
    std::size_t most = *before;
    const auto guard = std::chrono::steady_clock::now() + kDeadline;
    const auto watch = [&] {
        if (const std::optional<std::size_t> now = engine.residentBytes())
            most = std::max(most, *now);
        std::this_thread::sleep_for(10ms);
        return engine.running() && most - *before < kBound && std::chrono::steady_clock::now() < guard;
    };
    while (engine.readLog().find(kSkipping) == std::string::npos && watch()) {
    }
    const auto skipping = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - skipping < 500ms && watch()) {
    }
    const std::string growth = "from " + std::to_string(*before / kMiB) + " MiB to " + std::to_string(most / kMiB);
    ASSERT_NE(engine.readLog().find(kSkipping), std::string::npos) << "no frame was skipped; memory " << growth;
    ASSERT_LT(most - *before, kBound) << growth;
    ASSERT_TRUE(engine.running());

    // Reading again: the reply to an update comes after what waited, and
    // fresh frames follow, with the new rail voltage.
    ASSERT_TRUE(host.sendText(tarnek_test::update_message("Rail-1", "Voltage", 2.5)));
    const std::optional<std::string> reply =
        next_message(host, [](const std::string& text) { return text.find("updateCmpResult") != std::string::npos; });
    EXPECT_EQ(reply, R"({"updateCmpResult":true})");
    const std::optional<std::string> fresh = next_message(host, [](const std::string& text) {
        const json frame = json::parse(text);
        return frame.contains("Resistor-1-lPin")
               && std::abs(frame["Resistor-1-lPin"].back().at(1).get<double>() - 2.5) < 1e-6;
    });
    EXPECT_TRUE(fresh) << "no frame with the new voltage";
    EXPECT_EQ(count(engine.readLog(), kSkipping), 1u);
}

}  // namespace
