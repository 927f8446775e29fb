#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/HostConnection.h"

// One host message: the envelope fields of the JSON document it came in,
// and the connection it came on.
struct SimMessage
{
    // Reads the envelope. A document that is not an object, or a key whose
    // value is not a string, stops the reading there with a "Type error: " log
    // line; the fields read before keep their values, the rest their defaults.
    SimMessage(const nlohmann::json& document, std::shared_ptr<HostConnection> connection);

    std::string system;  // "simulation" when the key is absent
    std::string module;  // selects the handler
    std::string component;
    std::string operation;
    std::string sessionId;
    nlohmann::json params;  // the "params" object, or null when absent or not an object
    std::shared_ptr<HostConnection> connection;
};
