#include "server/MessageFrontEnd.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "server/ModuleHandlers.h"
#include "server/SimMessage.h"
#include "serverTestSupport.h"

namespace {

struct Seen
{
    std::string module, operation, params;
    HostConnection* connection;
};
// Filled by RecordingHandler and shared across tests, so each test that reads it clears it first.
std::vector<Seen> g_seen;

// Stand-ins for module handlers, registered the way real ones are.
class RecordingHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage& m) override
    {
        g_seen.push_back({m.module, m.operation, m.params.dump(), m.connection.get()});
    }
};
class ThrowingHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage&) override { throw std::runtime_error("boom"); }
};
class ReplyingHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage& m) override { m.connection->sendText("{\"ok\":true}"); }
};
// Each registers its handler type under the given module name, which the payloads below reach
// through their "module" field.
const ModuleHandlerRegistration<RecordingHandler> recording("test-recorder");
const ModuleHandlerRegistration<ThrowingHandler> throwing("test-thrower");
const ModuleHandlerRegistration<ReplyingHandler> replying("test-replier");

const char* const kInvalidJson =
    R"({"errorCode":"INVALID_JSON","field":"","message":"Message is not valid JSON","status":"error"})";
const char* const kMissingOperation =
    R"({"errorCode":"MISSING_OPERATION","field":"","message":"Operation field is required","status":"error"})";

struct FrontEndCase
{
    const char* name;
    std::string payload;
    const char* reply;  // nullptr: nothing may be sent
    const char* log;    // a text the log must contain; "" for an empty log
};

void PrintTo(const FrontEndCase& c, std::ostream* os)
{
    *os << c.name << ": " << ::testing::PrintToString(c.payload);
}

class FrontEndCases : public ::testing::TestWithParam<FrontEndCase>
{
};

TEST_P(FrontEndCases, RepliesOrDispatches)
{
    const FrontEndCase& c = GetParam();
    auto connection = std::make_shared<FakeConnection>();
    std::string log;
    {
        CapturedConsole console;
        handle_host_message(c.payload, connection);
        log = console.text();
    }
    if (c.reply) {
        ASSERT_EQ(connection->sent.size(), 1u);
        EXPECT_EQ(connection->sent[0], c.reply);
    } else {
        // The streamed text is evaluated only when the check fails, so sent[0] is read only when
        // something was sent.
        EXPECT_TRUE(connection->sent.empty()) << connection->sent[0];
    }
    if (std::string(c.log).empty()) {
        EXPECT_EQ(log, "");
    } else {
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        // The first newline must be the last character, so the log is exactly one line.
        EXPECT_EQ(log.find('\n'), log.size() - 1) << "exactly one line: " << log;
    }
}

// Text that is not valid JSON, trailing blanks aside, gets INVALID_JSON. Valid JSON that is not an
// object, or whose operation is not a string, gets MISSING_OPERATION plus a type-error line. A
// numeric sessionId also logs a type error, and Netlist is then reported missing. An unknown
// operation gets UNSUPPORTED_OPERATION even for an unknown module. A known operation for an
// unknown, absent or differently cased module gets no reply, only a log line.
INSTANTIATE_TEST_SUITE_P(
    Server, FrontEndCases,
    ::testing::Values(
        FrontEndCase{"PlainWords", "hello engine", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"Empty", "", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"Truncated", R"({"operation":"CloseServer")", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"TrailingText", R"({"operation":"CloseServer"} x)", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"Comment", "/* hi */ {}", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"BrokenUtf8", "{\"module\":\"\xff\"}", kInvalidJson, "Message is not valid JSON"},
        FrontEndCase{"TrailingBlanksAreFine", "{}  \n", kMissingOperation, ""},
        FrontEndCase{"ServerWithoutOperation", R"({"module":"server"})", kMissingOperation, ""},
        FrontEndCase{"OperationNumber", R"({"module":"server","operation":42})", kMissingOperation, "Type error: "},
        FrontEndCase{"TopLevelArray", R"([1,2])", kMissingOperation, "Type error: "},
        FrontEndCase{"TopLevelNumber", "12", kMissingOperation, "Type error: "},
        FrontEndCase{
            "SessionNumberLeavesParamsOut",
            R"({"module":"ngspice","operation":"Start_Ngspice","sessionId":1,"params":{"Netlist":"x"}})",
            R"({"errorCode":"MISSING_PARAMETER","field":"Netlist","message":"Required parameter missing","status":"error"})",
            "Type error: "},
        FrontEndCase{
            "InvalidType", R"({"module":"x","operation":"SetSpeed_Tavrolin","params":{"Speed":true}})",
            R"({"errorCode":"INVALID_TYPE","field":"Speed","message":"Invalid data type for parameter","status":"error"})",
            ""},
        FrontEndCase{"UnknownModuleValidOperation", R"({"module":"nosuch","operation":"CloseServer"})", nullptr,
                     "No handler registered for event type: nosuch\n"},
        FrontEndCase{"NoModule", R"({"operation":"Stop_Tavrolin"})", nullptr,
                     "No handler registered for event type: \n"},
        FrontEndCase{"ModuleIsCaseSensitive", R"({"module":"Server","operation":"CloseServer"})", nullptr,
                     "No handler registered for event type: Server\n"},
        FrontEndCase{
            "UnknownModuleUnknownOperation", R"({"module":"nosuch","operation":"Bogus"})",
            R"({"errorCode":"UNSUPPORTED_OPERATION","field":"","message":"Unknown or unsupported operation type","status":"error"})",
            ""},
        FrontEndCase{"ServerIgnoresOtherOperations",
                     R"({"module":"server","operation":"Start_Ngspice","params":{"Netlist":"x"}})", nullptr, ""},
        FrontEndCase{"HandlerRepliesOnTheConnection", R"({"module":"test-replier","operation":"Stop_Tavrolin"})",
                     R"({"ok":true})", ""},
        FrontEndCase{"HandlerExceptionIsLogged", R"({"module":"test-thrower","operation":"Pause_Tavrolin"})", nullptr,
                     R"(Error while handling "Pause_Tavrolin" of module "test-thrower": boom)"}),
    tarnek_test::named_by(&FrontEndCase::name));

TEST(Server, DispatchHandsTheMessageToItsModule)
{
    g_seen.clear();
    auto connection = std::make_shared<FakeConnection>();
    handle_host_message(R"({"module":"test-recorder","operation":"updateAttribute","params":)"
                        R"({"attribute":"a","componentId":"R1","value":"2k"}})",
                        connection);
    handle_host_message(R"({"module":"test-recorder","operation":"updateAttribute"})", connection);  // fails validation
    // Only the first, complete message reached the handler, with its params serialized unchanged
    // and the same connection object.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].module, "test-recorder");
    EXPECT_EQ(g_seen[0].operation, "updateAttribute");
    EXPECT_EQ(g_seen[0].params, R"({"attribute":"a","componentId":"R1","value":"2k"})");
    EXPECT_EQ(g_seen[0].connection, connection.get());
    EXPECT_EQ(connection->sent.size(), 1u);  // only the error reply of the second
}

TEST(Server, SameMessageTwiceIsTreatedTwice)
{
    g_seen.clear();
    auto connection = std::make_shared<FakeConnection>();
    for (int i = 0; i < 2; ++i) {
        handle_host_message(R"({"module":"test-recorder","operation":"Stop_Tavrolin"})", connection);
        handle_host_message("{}", connection);
    }
    // No deduplication: both identical messages reach the handler, and each "{}" gets its own
    // MISSING_OPERATION reply.
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(connection->sent, (std::vector<std::string>{kMissingOperation, kMissingOperation}));
}

TEST(Server, ServiceContinuesWhenAReplyCannotBeSent)
{
    auto connection = std::make_shared<FakeConnection>();
    // The fake refuses every send; both calls must still return and log the failure.
    connection->refuse = true;
    CapturedConsole console;
    handle_host_message("not json", connection);
    handle_host_message("{}", connection);
    EXPECT_NE(console.text().find("Cannot send the reply: connection closed"), std::string::npos);
}

TEST(Server, LogLineOfABadPayloadStaysShort)
{
    CapturedConsole console;
    // An unterminated string of 100000 characters; the one log line must stay under 400 bytes, so
    // the payload is not echoed in full.
    handle_host_message("\"" + std::string(100000, 'a'), std::make_shared<FakeConnection>());
    const std::string log = console.text();
    EXPECT_LT(log.size(), 400u);
    EXPECT_EQ(log.find('\n'), log.size() - 1);
}

// A message of `levels` levels of objects and arrays in all: the envelope,
// "params", and nested arrays (or objects) inside it.
std::string nested_message(int levels, bool objects)
{
    // Two of the levels are the envelope and the "params" object, and the inner ones wrap the 0.
    // For example, levels 4 with objects puts {"a":{"a":0}} under "x", four levels in all.
    const int inner = levels - 2;
    std::string value;
    for (int i = 0; i < inner; ++i)
        value += objects ? R"({"a":)" : "[";
    value += "0";
    value += std::string(inner, objects ? '}' : ']');
    return R"({"module":"test-recorder","operation":"Stop_Tavrolin","params":{"x":)" + value + "}}";
}

TEST(Server, MessagesNestedUpTo64LevelsAreReadDeeperOnesRefused)
{
    for (const bool objects : {false, true}) {
        g_seen.clear();
        auto connection = std::make_shared<FakeConnection>();
        CapturedConsole console;
        // At the limit the message is read, reaches the handler and gets no reply.
        handle_host_message(nested_message(kMaxMessageNesting, objects), connection);
        ASSERT_EQ(g_seen.size(), 1u) << "objects " << objects;
        EXPECT_TRUE(connection->sent.empty());

        // One level deeper it is refused as invalid JSON before dispatch. The log holds only that
        // one line, so the message at the limit logged nothing.
        handle_host_message(nested_message(kMaxMessageNesting + 1, objects), connection);
        EXPECT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(connection->sent, std::vector<std::string>{kInvalidJson});
        EXPECT_EQ(console.text(), "Message is not valid JSON: nested deeper than 64 levels\n");
    }
}

TEST(Server, ServerModuleIsRegistered)
{
    EXPECT_EQ(module_handler_factories().count("server"), 1u);
}

TEST(Server, SecondRegistrationOfAModuleIsRefused)
{
    // The factory stored by the first registration, compared after the attempt to replace it.
    const MessageHandlerFactory first = module_handler_factories().at("test-recorder");
    std::string log;
    {
        CapturedConsole console;
        register_module_handler(
            "test-recorder", []() -> std::unique_ptr<IMessageHandler> { return std::make_unique<ThrowingHandler>(); });
        log = console.text();
    }
    EXPECT_EQ(module_handler_factories().at("test-recorder"), first);
    EXPECT_EQ(log, "A handler for module \"test-recorder\" is registered twice; the first one stays.\n");
}

TEST(Server, ErrorReplyIsCompactWithSortedKeys)
{
    // Keys come out sorted with no blanks; the initializer gives code, message and field in that
    // order.
    EXPECT_EQ(
        error_reply_text({"MISSING_PARAMETER", "Required parameter missing", "HighLevel"}),
        R"({"errorCode":"MISSING_PARAMETER","field":"HighLevel","message":"Required parameter missing","status":"error"})");
}

TEST(Server, ConnectionClosedText)
{
    // The given time, process id and thread id are placed as passed, between a leading and a
    // trailing newline.
    EXPECT_EQ(connection_closed_text("2024-01-02 03:04:05.006", 4242, "140234"),
              "\n[2024-01-02 03:04:05.006] PID:4242 TID:140234 - Connection closed, stopping server.\n");
}

}  // namespace
