#pragma once
// What the engine does with each host message and with a closed connection,
// apart from the WebSocket library that delivers them.

#include <memory>
#include <string>

#include "server/HostConnection.h"
#include "server/OperationRules.h"

// The deepest nesting of objects and arrays a host message may have; the
// envelope itself is the first level.
constexpr int kMaxMessageNesting = 64;

// Handles the payload of one data frame from the host: parses it as JSON,
// reads the envelope, validates it, and either answers with an error reply
// on the same connection or hands it to its module's handler.
//
// A payload that is not one complete JSON text, or that nests objects and
// arrays deeper than kMaxMessageNesting levels, is answered with the
// "INVALID_JSON" error reply. An exception out of a module handler is
// logged; the engine goes on serving either way.
void handle_host_message(const std::string& payload, const std::shared_ptr<HostConnection>& connection);

// A text from the host as it goes into our own log lines: in double quotes,
// escaped (no control character or line end of its own), cut short when
// long.
std::string log_quoted(const std::string& text);

// The error reply for a failed check: compact JSON, keys sorted.
std::string error_reply_text(const ValidationError& error);

// The log text for a closed connection: an empty line, then
// "[<timestamp>] PID:<pid> TID:<thread> - Connection closed, stopping server."
std::string connection_closed_text(const std::string& timestamp, unsigned long processId, const std::string& threadId);

// Logs the closed connection and ends the process with status 0.
[[noreturn]] void handle_connection_closed();
