// The host's conversation with a running engine: claims, messages and their
// replies, and every way the process ends.

#include <ostream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "support/EngineProcess.h"
#include "support/ErrorReplies.h"
#include "support/TcpConnection.h"
#include "support/WebSocketClient.h"

namespace {

using namespace std::chrono_literals;
using tarnek_test::EngineProcess;
using tarnek_test::http_exchange;
using tarnek_test::WebSocketClient;

using tarnek_test::error_reply;
using tarnek_test::kInvalidJson;
using tarnek_test::kMissingOperation;

// Builds the engine's error reply for a required parameter that is absent. The cases below use it
// for Netlist, HighLevel and attrInput, including when params is an array rather than an object.
std::string missing(const char* field)
{
    return error_reply("MISSING_PARAMETER", field, "Required parameter missing");
}
// Builds the reply for a parameter that is present but has the wrong JSON type: a float where an
// integer is wanted, text where a number is wanted, null, a boolean or an object.
std::string invalid(const char* field)
{
    return error_reply("INVALID_TYPE", field, "Invalid data type for parameter");
}
// Carries an empty field name and answers an operation name the engine does not know. Names are
// matched case-sensitively, so "start_ngspice" gets this reply too.
const std::string kUnsupported = error_reply("UNSUPPORTED_OPERATION", "", "Unknown or unsupported operation type");

// A started engine with one host connection.
class EngineSession : public ::testing::Test
{
protected:
    // The port is only known once the engine reports ready. If it never does, the fatal assertion
    // ends SetUp with the engine's stderr, and no client is made.
    void SetUp() override
    {
        engine_ = std::make_unique<EngineProcess>();
        const std::optional<int> port = engine_->waitReady();
        ASSERT_TRUE(port) << engine_->readStderr();
        port_ = static_cast<unsigned short>(*port);
        client_ = std::make_unique<WebSocketClient>(port_);
    }

    // True when `client` gets no reply to what it sent last: the reply to a
    // following empty object must be the next frame, since the engine
    // answers in order.
    static bool nothing_sent_back(WebSocketClient& client)
    {
        // "{}" always draws kMissingOperation. Because replies come in order, any reply still owed
        // for the previous message would arrive here instead, and the comparison would fail.
        client.sendText("{}");
        const std::optional<std::string> next = client.receiveText();
        // Checked here so that callers that ignore the returned bool still record the failure.
        EXPECT_EQ(next, kMissingOperation);
        return next == kMissingOperation;
    }

    std::unique_ptr<EngineProcess> engine_;
    std::unique_ptr<WebSocketClient> client_;
    unsigned short port_ = 0;
};

struct MessageCase
{
    const char* name;
    std::string message;
    std::optional<std::string> reply;  // nullopt: no reply
    const char* log;                   // text the log gains with it ("" to not look)
};

// Google Test prints a failing parameter with this: the case name and the message quoted, instead
// of raw struct bytes.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name << ": " << ::testing::PrintToString(c.message);
}

class Messages : public EngineSession, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(Messages, ReplyAndLogAsTheHostSeesThem)
{
    const MessageCase& c = GetParam();
    // Only the log text added after this point is searched, so lines left by SetUp or the engine's
    // start cannot satisfy the check.
    const std::size_t logBefore = engine_->readLog().size();
    ASSERT_TRUE(client_->sendText(c.message));
    if (c.reply) {
        EXPECT_EQ(client_->receiveText(), *c.reply);
    } else {
        nothing_sent_back(*client_);
    }
    const std::string added = engine_->readLog().substr(logBefore);
    // An empty log string has '\0' as its first character, so such cases skip the log check.
    if (*c.log) {
        EXPECT_NE(added.find(c.log), std::string::npos) << added;
    }
    // Whatever the payload, the engine must still be running after it: bad input never ends the
    // process.
    EXPECT_TRUE(engine_->running());
}

// The pieces are adjacent string literals, so high and type are spliced in as raw JSON. PROBE("5",
// "1.0") gives a float ProbeType, and PROBE("\"5\"", "1") gives HighLevel as a JSON string.
#define PROBE(high, type)                                                            \
    R"({"module":"ngspice","operation":"Add_ProbeNode","params":{"HighLevel":)" high \
    R"(,"LowLevel":0,"ProbeNode":"out","ProbeType":)" type "}}"

// An unknown module with a known operation gets no reply and only a log line, while an unknown
// operation is refused whatever the module. A numeric sessionId makes Netlist read as missing even
// though params holds it. named_by turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Protocol, Messages,
    ::testing::Values(
        MessageCase{"ServerWithoutOperation", R"({"module":"server"})", kMissingOperation, ""},
        MessageCase{"OperationNumber", R"({"module":"server","operation":42})", kMissingOperation, "Type error: "},
        MessageCase{"TopLevelArray", R"([{"operation":"CloseServer"}])", kMissingOperation, "Type error: "},
        MessageCase{"TopLevelNumber", "17", kMissingOperation, "Type error: "},
        MessageCase{"SessionNumberLeavesParamsOut",
                    R"({"module":"ngspice","operation":"Start_Ngspice","sessionId":3,"params":{"Netlist":"x"}})",
                    missing("Netlist"), "Type error: "},
        MessageCase{"UnknownModuleValidOperation", R"({"module":"hostile","operation":"CloseServer"})", std::nullopt,
                    "No handler registered for event type: hostile\n"},
        MessageCase{"UnknownModuleUnknownOperation", R"({"module":"hostile","operation":"Explode"})", kUnsupported, ""},
        MessageCase{"OperationIsCaseSensitive", R"({"module":"ngspice","operation":"start_ngspice"})", kUnsupported,
                    ""},
        MessageCase{"ParamsArrayCountsAsAbsent", R"({"module":"ngspice","operation":"Add_ProbeNode","params":[]})",
                    missing("HighLevel"), ""},
        MessageCase{"ProbeTypeFloat", PROBE("5", "1.0"), invalid("ProbeType"), ""},
        MessageCase{"HighLevelText", PROBE("\"5\"", "1"), invalid("HighLevel"), ""},
        MessageCase{"NetlistNull", R"({"module":"ngspice","operation":"Start_Ngspice","params":{"Netlist":null}})",
                    invalid("Netlist"), ""},
        MessageCase{"SpeedBoolean", R"({"module":"tavrolin","operation":"SetSpeed_Tavrolin","params":{"Speed":true}})",
                    invalid("Speed"), ""},
        MessageCase{
            "UpdateValueObject",
            R"({"module":"tavrolin","operation":"Update_Tavrolin_Attr","params":{"attrInput":"a","updateCirID":"b","updateValue":{}}})",
            invalid("updateValue"), ""},
        MessageCase{"AttrInputBeforeUpdateCirID",
                    R"({"module":"tavrolin","operation":"Update_Tavrolin_Attr","params":{"updateCirID":1}})",
                    missing("attrInput"), ""},
        MessageCase{
            "ServerIgnoresOtherOperations",
            R"({"module":"server","operation":"updateAttribute","params":{"attribute":"a","componentId":"c","value":1}})",
            std::nullopt, ""},
        MessageCase{"CloseServerOfAnotherModule", R"({"module":"tavrolin","operation":"CloseServer"})", std::nullopt,
                    ""},
        MessageCase{"PlainWords", "close the server please", kInvalidJson, "Message is not valid JSON"},
        MessageCase{"Truncated", R"({"module":"server","operation":"CloseServer")", kInvalidJson,
                    "Message is not valid JSON"},
        MessageCase{"TrailingText", R"({"module":"server","operation":"CloseServer"} and more)", kInvalidJson,
                    "Message is not valid JSON"},
        MessageCase{"Empty", "", kInvalidJson, "Message is not valid JSON"}),
    tarnek_test::named_by(&MessageCase::name));

TEST_F(EngineSession, BinaryFrameIsReadLikeText)
{
    // The module is "server", yet Start_Ngspice still asks for its Netlist, which shows the binary
    // payload went through the same parser as text.
    ASSERT_TRUE(client_->sendBinary(R"({"module":"server","operation":"Start_Ngspice"})"));
    EXPECT_EQ(client_->receiveText(), missing("Netlist"));
}

TEST_F(EngineSession, FragmentedMessageIsReadWhole)
{
    // Opcode 0x1 starts a text message with FIN clear, two 0x0 continuations follow, and only the
    // last sets FIN. If the pieces were parsed one by one, kInvalidJson replies would reach
    // nothing_sent_back in place of its expected reply.
    ASSERT_TRUE(client_->sendFrame(0x1, R"({"module":"server",)", false));
    ASSERT_TRUE(client_->sendFrame(0x0, R"("operation":"Pause_Tavrolin",)", false));
    ASSERT_TRUE(client_->sendFrame(0x0, R"("params":{"x":1}})", true));
    // Pause_Tavrolin sends no reply, so the only frame back must be the one for the probing "{}".
    nothing_sent_back(*client_);
}

TEST_F(EngineSession, ServingGoesOnAfterBadPayloads)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client_->sendText("{\"unterminated"));
        EXPECT_EQ(client_->receiveText(), kInvalidJson);
    }
    // The message has no module at all, yet it still reaches the start handler, which asks for
    // Netlist.
    ASSERT_TRUE(client_->sendText(R"({"operation":"Start_Tavrolin","params":{}})"));
    EXPECT_EQ(client_->receiveText(), missing("Netlist"));
    EXPECT_TRUE(engine_->running());
}

TEST_F(EngineSession, ServiceNeedsNoClaim)
{
    // Claiming gates nothing: the connection above already works unclaimed,
    // and keeps working after a claim.
    client_->sendText("{}");
    EXPECT_EQ(client_->receiveText(), kMissingOperation);
    // Fifteen characters is exactly the status line "HTTP/1.1 200 OK", so the headers and body are
    // not compared here.
    EXPECT_EQ(http_exchange(tarnek_test::claim_request()).substr(0, 15), "HTTP/1.1 200 OK");
    client_->sendText(R"({"module":"server"})");
    EXPECT_EQ(client_->receiveText(), kMissingOperation);
}

// ---- The claim endpoint of the process ----

TEST_F(EngineSession, ClaimExchangeAndTheEndOnTheSecondClaim)
{
    // The Content-Length of 20 is the byte length of the JSON body that follows.
    const std::string granted =
        "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
        "Content-Length: 20\r\n\r\n{\"status\":\"success\"}";
    // Content-Length counts the body's bytes in UTF-8, not its characters.
    const std::string refused =
        "HTTP/1.1 403 Forbidden\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
        "Content-Length: 118\r\n\r\n{\"status\":\"error\",\"message\":\""
        "\u8be5\u5f15\u64ce\u5df2\u7ecf\u88ab\u4f7f\u7528\u8fc7\u4e00\u6b21\uff0c"
        "\u9700\u8981\u91cd\u65b0\u521d\u59cb\u5316\u5f15\u64ce\u6216\u8005\u91cd\u65b0\u6253\u5f00\u5f15\u64ce\"}";

    // A wrong type value, or POST instead of GET, gets a bare 404 with no headers, and it does not
    // count as a claim.
    EXPECT_EQ(http_exchange("GET /eda_simulation_server?type=other HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_EQ(http_exchange("POST /eda_simulation_server?type=test HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_EQ(http_exchange(tarnek_test::claim_request()), granted);
    EXPECT_TRUE(engine_->waitForLog("Activation confirmed. Server is operational.\n"));
    EXPECT_TRUE(engine_->running());

    // A second claim is refused even with another path prefix and an extra query field. The
    // process then exits with status 0 and logs why.
    EXPECT_EQ(http_exchange("GET /api/eda_simulation_server?type=test&x=1 HTTP/1.1\r\n\r\n"), refused);
    EXPECT_EQ(engine_->waitExit(), 0);
    EXPECT_NE(
        engine_->readLog().find("This engine has already been used once. Please restart the engine to reinitialize\n"),
        std::string::npos);
}

TEST_F(EngineSession, SilentClaimClientDoesNotBlockTheEndpoint)
{
    // One connection sends nothing and the other closes at once. The claim after them is still
    // answered, so neither holds up the endpoint.
    tarnek_test::TcpConnection silent("127.0.0.1", tarnek_test::kClaimPort);
    tarnek_test::TcpConnection leaving("127.0.0.1", tarnek_test::kClaimPort);
    leaving.close();
    EXPECT_EQ(http_exchange(tarnek_test::claim_request()).substr(0, 15), "HTTP/1.1 200 OK");
    // Connections are served side by side: the silent one is cut off at its
    // own time limit, after the claim was answered.
    EXPECT_TRUE(engine_->waitForLog("[Error] No complete request within")) << engine_->readLog();
    EXPECT_TRUE(engine_->waitForLog("[Warning] Client disconnected (EOF).\n")) << engine_->readLog();
}

// ---- Ways the process ends ----

TEST_F(EngineSession, CloseServerEndsWithoutReplyOrLogLine)
{
    // The whole log is snapshotted so the check below proves CloseServer wrote nothing, not merely
    // some expected line.
    const std::string logBefore = engine_->readLog();
    ASSERT_TRUE(client_->sendText(R"({"module":"server","operation":"CloseServer","params":{"any":1}})"));
    EXPECT_EQ(engine_->waitExit(), 0);
    // After exit, a two-second wait sees no reply frame.
    EXPECT_FALSE(client_->receiveText(2s).has_value());
    EXPECT_EQ(engine_->readLog(), logBefore);
}

void expect_close_line(const EngineProcess& engine)
{
    // The line is matched after a blank line, with a millisecond timestamp, this engine's own PID,
    // any thread id, and the fixed text. Each way the connection ends must produce it.
    const std::regex line("\n\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] PID:"
                          + std::to_string(engine.pid()) + " TID:\\d+ - Connection closed, stopping server\\.\n");
    const std::string log = engine.readLog();
    EXPECT_TRUE(std::regex_search(log, line)) << log;
}

TEST_F(EngineSession, ClosingHandshakeEndsTheProcess)
{
    client_->close();
    EXPECT_EQ(engine_->waitExit(), 0);
    expect_close_line(*engine_);
}

TEST_F(EngineSession, LostConnectionEndsTheProcess)
{
    client_->drop();
    EXPECT_EQ(engine_->waitExit(), 0);
    expect_close_line(*engine_);
}

TEST_F(EngineSession, AnyOtherClosedConnectionEndsItToo)
{
    {
        // A second WebSocket connection that closes stops the whole process. The fixture's client
        // then sees its own connection closed as well.
        WebSocketClient second(port_);
        second.close();
        second.waitClosed();
    }
    EXPECT_EQ(engine_->waitExit(), 0);
    expect_close_line(*engine_);
    EXPECT_TRUE(client_->waitClosed());
}

TEST_F(EngineSession, OversizedMessageClosesTheConnection)
{
    // A header announcing one byte more than the library takes, and a little
    // of the payload: the library closes the connection on the header.
    std::string header = "\x81\xff";
    const std::uint64_t size = 32000001;
    // The loop writes the eight length bytes most significant first, shifting from 56 down to 0.
    for (int shift = 56; shift >= 0; shift -= 8)
        header.push_back(static_cast<char>((size >> shift) & 0xff));
    // Four bytes of masking key, then only 1000 bytes of the announced payload.
    header += std::string("\x01\x02\x03\x04", 4) + std::string(1000, 'x');
    client_->sendRaw(header);
    EXPECT_EQ(engine_->waitExit(), 0);
    expect_close_line(*engine_);
}

// A plain fixture-free engine is used here. A TCP connection that never completes the WebSocket
// upgrade is closed by the server without stopping the engine, unlike a closed WebSocket
// connection, so a later client is still served.
TEST(Protocol, ConnectionThatNeverOpenedLeavesTheEngineRunning)
{
    EngineProcess engine;
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port);
    {
        tarnek_test::TcpConnection raw("127.0.0.1", static_cast<unsigned short>(*port));
        raw.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");  // not a WebSocket upgrade
        raw.receiveUntilClosed();
    }
    WebSocketClient client(static_cast<unsigned short>(*port));
    client.sendText("{}");
    EXPECT_EQ(client.receiveText(), kMissingOperation);
}

}  // namespace
