/*
 * Holds the protocol table mapping each operation name to its parameter rules, and checks a parsed
 * message against it: validate_message looks up the operation, then walks its parameters in map
 * order and stops at the first missing or wrongly typed one, reporting it through fail. rule()
 * fills enabled and permission, but the check reads neither.
 */
#include "server/OperationRules.h"

#include <algorithm>

#include "server/SimMessage.h"

namespace {

using Kind = nlohmann::json::value_t;

// Every rule built here is required; only the accepted kinds differ.
ParameterRule any_of(std::vector<Kind> kinds)
{
    return ParameterRule{true, std::move(kinds)};
}

// The JSON library reads a number as one of three kinds, so "number" lists all three: 5 is
// unsigned, -5 integer, 5.0 float.
const ParameterRule kNumber = any_of({Kind::number_float, Kind::number_unsigned, Kind::number_integer});
const ParameterRule kString = any_of({Kind::string});

OperationRule rule(std::map<std::string, ParameterRule> params, std::string permission = {})
{
    return OperationRule{std::move(params), true, std::move(permission)};
}

// A null error pointer lets a caller ask for the verdict alone.
void fail(ValidationError* error, const char* code, const char* message, const std::string& field)
{
    if (!error)
        return;
    error->errorCode = code;
    error->message = message;
    error->field = field;
}

}  // namespace

const std::map<std::string, OperationRule> operation_rules = {
    {"Add_ProbeNode", rule({{"HighLevel", kNumber},
                            {"LowLevel", kNumber},
                            {"ProbeNode", kString},
                            {"ProbeType", any_of({Kind::number_integer, Kind::number_unsigned})}})},
    {"CloseServer", rule({}, "admin_permission")},
    {"Pause_Tavrolin", rule({})},
    {"Resume_Tavrolin", rule({})},
    {"SetSpeed_Tavrolin",
     rule({{"Speed", any_of({Kind::string, Kind::number_float, Kind::number_unsigned, Kind::number_integer})}})},
    {"Start_Ngspice", rule({{"Netlist", kString}})},
    {"Start_Simulation", rule({}, "start_permission")},
    {"Start_Tavrolin", rule({{"Netlist", kString}}, "tavrolin_start")},
    {"Stop_Tavrolin", rule({})},
    {"Update_Tavrolin_Attr", rule({{"attrInput", kString},
                                   {"updateCirID", kString},
                                   {"updateValue", any_of({Kind::boolean, Kind::string, Kind::number_float,
                                                           Kind::number_unsigned, Kind::number_integer})}})},
    {"updateAttribute",
     rule({{"attribute", kString},
           {"componentId", kString},
           {"value", any_of({Kind::string, Kind::number_float, Kind::number_unsigned, Kind::number_integer})}},
          "update_permission")},
};

bool validate_message(const SimMessage& message, ValidationError* error)
{
    if (message.operation.empty()) {
        fail(error, "MISSING_OPERATION", "Operation field is required", "");
        return false;
    }
    const auto found = operation_rules.find(message.operation);
    if (found == operation_rules.end()) {
        fail(error, "UNSUPPORTED_OPERATION", "Unknown or unsupported operation type", "");
        return false;
    }
    const nlohmann::json& params = message.params;
    // The map is sorted, so for Add_ProbeNode with no parameters at all the reported field is
    // "HighLevel".
    for (const auto& [name, parameter] : found->second.params) {
        // A params value that is not an object counts as missing every required parameter.
        const bool haveObject = params.is_object();
        if (parameter.required && (!haveObject || !params.contains(name))) {
            fail(error, "MISSING_PARAMETER", "Required parameter missing", name);
            return false;
        }
        // An absent optional parameter, or one with no kind list, needs no type check.
        if (!haveObject || !params.contains(name) || parameter.allowedKinds.empty())
            continue;
        const Kind kind = params.at(name).type();
        const auto& allowed = parameter.allowedKinds;
        if (std::find(allowed.begin(), allowed.end(), kind) == allowed.end()) {
            fail(error, "INVALID_TYPE", "Invalid data type for parameter", name);
            return false;
        }
    }
    return true;
}
