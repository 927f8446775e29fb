/*
 * Table-driven tests of validate_message. Each RuleCase's JSON is parsed into a SimMessage and
 * validated into a ValidationError pre-filled with "untouched"; a case either passes and leaves
 * that record unchanged, or fails with the expected code and field. The cases cover a missing or
 * empty operation, case-sensitive operation names, missing parameters, per-parameter type rules
 * and ignored extra members. Two plain tests check that a null error record is accepted and that
 * each code comes with its fixed message text.
 */
#include "server/OperationRules.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "server/SimMessage.h"

namespace {

// One validation scenario; its name also becomes the test name through named_by.
struct RuleCase
{
    const char* name;
    const char* message;  // the whole JSON envelope
    const char* code;     // "" when the message must pass
    // Empty for the operation-level codes MISSING_OPERATION and UNSUPPORTED_OPERATION, since no
    // parameter is at fault.
    const char* field;
};

// Found by gtest when it prints a failing parameter, so the report shows the case name and the raw
// JSON.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.message;
}

class ValidationCases : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(ValidationCases, ChecksOperationAndParameters)
{
    const RuleCase& c = GetParam();
    const SimMessage message(nlohmann::json::parse(c.message), nullptr);
    // Pre-filled so a passing case can prove that validate_message writes nothing to the record on
    // success.
    ValidationError error{"untouched", "untouched", "untouched"};
    const bool passed = validate_message(message, &error);
    // An empty expected code marks a message that must pass.
    if (std::string(c.code).empty()) {
        EXPECT_TRUE(passed) << error.errorCode << " " << error.field;
        EXPECT_EQ(error.errorCode, "untouched");
        EXPECT_EQ(error.field, "untouched");
        return;
    }
    // ASSERT stops here so a wrongly passing case does not also compare the still untouched code
    // and field.
    ASSERT_FALSE(passed);
    EXPECT_EQ(error.errorCode, c.code);
    EXPECT_EQ(error.field, c.field);
}

// Builds an Add_ProbeNode envelope by string-literal concatenation. Each argument is raw JSON
// text, so a string value must carry its own quotes: PROBE("5", "0", "\"out\"", "1") gives params
// {"HighLevel":5,"LowLevel":0,"ProbeNode":"out","ProbeType":1}.
#define PROBE(high, low, node, type)                                                                            \
    R"({"operation":"Add_ProbeNode","params":{"HighLevel":)" high R"(,"LowLevel":)" low R"(,"ProbeNode":)" node \
    R"(,"ProbeType":)" type "}}"

// The cases show that parameters are checked in byte order of their names and the first fault
// wins. In FirstFaultInByteOrderWins all four values are wrong, yet only HighLevel is reported. A
// params value that is not an object counts as absent. ProbeType must be a 64-bit integer. Speed
// takes any number or text but not a boolean. Operations without required parameters accept any
// params.
INSTANTIATE_TEST_SUITE_P(
    Server, ValidationCases,
    ::testing::Values(
        RuleCase{"NoOperation", R"({"module":"server"})", "MISSING_OPERATION", ""},
        RuleCase{"EmptyOperation", R"({"operation":""})", "MISSING_OPERATION", ""},
        RuleCase{"OperationIsCaseSensitive", R"({"operation":"start_ngspice"})", "UNSUPPORTED_OPERATION", ""},
        RuleCase{"UnknownOperation", R"({"operation":"Fly","params":{}})", "UNSUPPORTED_OPERATION", ""},
        RuleCase{"NoParamsReportsFirstNameInByteOrder", R"({"operation":"Add_ProbeNode"})", "MISSING_PARAMETER",
                 "HighLevel"},
        RuleCase{"ParamsArrayCountsAsAbsent", R"({"operation":"Add_ProbeNode","params":[1,2]})", "MISSING_PARAMETER",
                 "HighLevel"},
        RuleCase{"ProbeTypeFloat", PROBE("5", "0", "\"out\"", "1.0"), "INVALID_TYPE", "ProbeType"},
        RuleCase{"ProbeTypeExponent", PROBE("5", "0", "\"out\"", "1e0"), "INVALID_TYPE", "ProbeType"},
        RuleCase{"ProbeTypeBeyond64Bits", PROBE("5", "0", "\"out\"", "18446744073709551616"), "INVALID_TYPE",
                 "ProbeType"},
        RuleCase{"ProbeTypeUnsigned", PROBE("5", "0", "\"out\"", "1"), "", ""},
        RuleCase{"ProbeTypeSigned", PROBE("5.5", "-1", "\"out\"", "-1"), "", ""},
        RuleCase{"HighLevelAsText", PROBE("\"5\"", "0", "\"out\"", "0"), "INVALID_TYPE", "HighLevel"},
        RuleCase{"ProbeNodeNumber", PROBE("5", "0", "2", "0"), "INVALID_TYPE", "ProbeNode"},
        RuleCase{"FirstFaultInByteOrderWins", PROBE("true", "null", "2", "1.5"), "INVALID_TYPE", "HighLevel"},
        RuleCase{"NetlistNull", R"({"operation":"Start_Ngspice","params":{"Netlist":null}})", "INVALID_TYPE",
                 "Netlist"},
        RuleCase{"NetlistText", R"({"operation":"Start_Ngspice","params":{"Netlist":"* c\n.end"}})", "", ""},
        RuleCase{"TavrolinNetlistNumber", R"({"operation":"Start_Tavrolin","params":{"Netlist":3}})", "INVALID_TYPE",
                 "Netlist"},
        RuleCase{"SpeedUnsigned", R"({"operation":"SetSpeed_Tavrolin","params":{"Speed":5}})", "", ""},
        RuleCase{"SpeedSigned", R"({"operation":"SetSpeed_Tavrolin","params":{"Speed":-5}})", "", ""},
        RuleCase{"SpeedFloat", R"({"operation":"SetSpeed_Tavrolin","params":{"Speed":2.5}})", "", ""},
        RuleCase{"SpeedText", R"({"operation":"SetSpeed_Tavrolin","params":{"Speed":"fast"}})", "", ""},
        RuleCase{"SpeedBoolean", R"({"operation":"SetSpeed_Tavrolin","params":{"Speed":true}})", "INVALID_TYPE",
                 "Speed"},
        RuleCase{
            "UpdateValueBoolean",
            R"({"operation":"Update_Tavrolin_Attr","params":{"attrInput":"a","updateCirID":"R1","updateValue":true}})",
            "", ""},
        RuleCase{
            "UpdateValueObject",
            R"({"operation":"Update_Tavrolin_Attr","params":{"attrInput":"a","updateCirID":"R1","updateValue":{}}})",
            "INVALID_TYPE", "updateValue"},
        RuleCase{"AttrInputCheckedBeforeUpdateCirID",
                 R"({"operation":"Update_Tavrolin_Attr","params":{"updateCirID":7,"updateValue":1}})",
                 "MISSING_PARAMETER", "attrInput"},
        RuleCase{"StopWithoutParams", R"({"operation":"Stop_Tavrolin"})", "", ""},
        RuleCase{"PauseWithArrayParams", R"({"operation":"Pause_Tavrolin","params":[]})", "", ""},
        RuleCase{"ResumeWithParams", R"({"operation":"Resume_Tavrolin","params":{"x":1}})", "", ""},
        RuleCase{"CloseServer", R"({"operation":"CloseServer","params":"whatever"})", "", ""},
        RuleCase{"StartSimulation", R"({"operation":"Start_Simulation"})", "", ""},
        RuleCase{"UpdateAttribute",
                 R"({"operation":"updateAttribute","params":{"attribute":"a","componentId":"c","value":2}})", "", ""},
        RuleCase{"UpdateAttributeBooleanValue",
                 R"({"operation":"updateAttribute","params":{"attribute":"a","componentId":"c","value":false}})",
                 "INVALID_TYPE", "value"},
        RuleCase{
            "ExtraMembersIgnored",
            R"({"operation":"Start_Ngspice","params":{"Netlist":"x","Other":[1],"netlist":null}})",
            "",
            "",
        }),
    tarnek_test::named_by(&RuleCase::name));

// A null error pointer is allowed in both the failing and the passing case.
TEST(Server, ValidationWithoutErrorRecord)
{
    const SimMessage bad(nlohmann::json::parse(R"({"operation":"Nope"})"), nullptr);
    const SimMessage good(nlohmann::json::parse(R"({"operation":"Stop_Tavrolin"})"), nullptr);
    EXPECT_FALSE(validate_message(bad, nullptr));
    EXPECT_TRUE(validate_message(good, nullptr));
}

TEST(Server, ErrorTextsBelongToTheirCodes)
{
    // One message per error code, each paired with the fixed text that code carries.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "Operation field is required"},
        {R"({"operation":"x"})", "Unknown or unsupported operation type"},
        {R"({"operation":"Start_Ngspice"})", "Required parameter missing"},
        {R"({"operation":"Start_Ngspice","params":{"Netlist":1}})", "Invalid data type for parameter"},
    };
    for (const auto& [text, expected] : cases) {
        // Default-constructed, so the message text must come from validate_message itself.
        ValidationError error;
        EXPECT_FALSE(validate_message(SimMessage(nlohmann::json::parse(text), nullptr), &error));
        EXPECT_EQ(error.message, expected) << text;
    }
}

}  // namespace
