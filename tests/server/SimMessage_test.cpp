/*
 * Checks how SimMessage reads a parsed host message into its fields. They are read in a fixed
 * order, system, module, component, operation, sessionId, params, and the first one of the wrong
 * type logs a single "Type error: " line and ends the reading, leaving that field and every later
 * one empty and params null. A missing system becomes "simulation", params that are not an object
 * become null without an error, extra keys are ignored, and the connection is stored whatever the
 * document holds.
 */
#include "server/SimMessage.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "serverTestSupport.h"

namespace {

// One document with the field values SimMessage must hold after reading it.
struct EnvelopeCase
{
    const char* name;
    const char* document;
    const char* system;
    const char* module;
    const char* component;
    const char* operation;
    const char* sessionId;
    const char* params;  // compact JSON of the expected params
    bool typeError;      // a "Type error: " line is logged
};

void PrintTo(const EnvelopeCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.document;
}

class EnvelopeCases : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(EnvelopeCases, ReadsFieldsUntilTheFirstWrongType)
{
    const EnvelopeCase& c = GetParam();
    std::string log;
    auto connection = std::make_shared<FakeConnection>();
    {
        // The message is built while the console is captured, so any type error it logs lands in
        // the log.
        CapturedConsole console;
        const SimMessage message(nlohmann::json::parse(c.document), connection);
        // Copied before the console goes out of scope and removes its file.
        log = console.text();
        EXPECT_EQ(message.system, c.system);
        EXPECT_EQ(message.module, c.module);
        EXPECT_EQ(message.component, c.component);
        EXPECT_EQ(message.operation, c.operation);
        EXPECT_EQ(message.sessionId, c.sessionId);
        EXPECT_EQ(message.params.dump(), c.params);
        EXPECT_EQ(message.connection, connection);
    }
    if (c.typeError) {
        // rfind at position 0 tests that the log begins with the prefix.
        EXPECT_EQ(log.rfind("Type error: ", 0), 0u) << log;
        // The only newline is the last character, so exactly one line was written.
        EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
    } else {
        EXPECT_EQ(log, "");
    }
}

// OperationNumber and SessionNumberStopsBeforeParams show the stop: fields after the wrong one
// stay at their defaults even when the document has valid values for them, such as sessionId "s"
// or the Netlist params.
INSTANTIATE_TEST_SUITE_P(
    Server, EnvelopeCases,
    ::testing::Values(
        EnvelopeCase{
            "AllFields",
            R"({"system":"s","module":"m","component":"c","operation":"o","sessionId":"7","params":{"a":1},"x":2})",
            "s", "m", "c", "o", "7", R"({"a":1})", false},
        EnvelopeCase{"SystemDefaults", R"({"module":"ngspice"})", "simulation", "ngspice", "", "", "", "null", false},
        EnvelopeCase{"ParamsArrayIsNull", R"({"operation":"o","params":[1]})", "simulation", "", "", "o", "", "null",
                     false},
        EnvelopeCase{"ParamsTextIsNull", R"({"params":"p"})", "simulation", "", "", "", "", "null", false},
        EnvelopeCase{"OperationNumber", R"({"module":"server","operation":42,"sessionId":"s"})", "simulation", "server",
                     "", "", "", "null", true},
        EnvelopeCase{"SessionNumberStopsBeforeParams",
                     R"({"module":"ngspice","operation":"Start_Ngspice","sessionId":1,"params":{"Netlist":"x"}})",
                     "simulation", "ngspice", "", "Start_Ngspice", "", "null", true},
        EnvelopeCase{"ComponentNull", R"({"module":"m","component":null,"operation":"o"})", "simulation", "m", "", "",
                     "", "null", true},
        EnvelopeCase{"SystemNumber", R"({"system":1,"module":"m"})", "", "", "", "", "", "null", true},
        EnvelopeCase{"TopLevelArray", R"([{"operation":"CloseServer"}])", "", "", "", "", "", "null", true},
        EnvelopeCase{"TopLevelNumber", "5", "", "", "", "", "", "null", true},
        EnvelopeCase{"TopLevelString", R"("CloseServer")", "", "", "", "", "", "null", true}),
    tarnek_test::named_by(&EnvelopeCase::name));

}  // namespace
