#pragma once
// The operations the host may send and the parameters each one needs.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct SimMessage;

struct ParameterRule
{
    bool required = true;
    // JSON kinds the value may have, as the JSON library reads it; empty
    // accepts any kind.
    std::vector<nlohmann::json::value_t> allowedKinds;
};

struct OperationRule
{
    std::map<std::string, ParameterRule> params;  // checked in this (byte) order
    bool enabled = true;                          // not consulted by the check
    std::string permission;                       // not consulted by the check
};

struct ValidationError
{
    std::string errorCode;
    std::string message;
    std::string field;
};

// Every operation the protocol knows, by exact name.
extern const std::map<std::string, OperationRule> operation_rules;

// Checks a message's operation and parameters against operation_rules.
// On failure returns false and, when `error` is not null, fills all three
// of its texts; on success leaves it untouched. Never throws, never logs.
bool validate_message(const SimMessage& message, ValidationError* error);
