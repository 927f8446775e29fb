#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/IMessageHandler.h"

// The "tavrolin" module: real-time runs of circuit texts on the built-in
// engine. "Start_Tavrolin" replaces the current run by a new one and streams
// its results; "Stop_Tavrolin", "Pause_Tavrolin", "Resume_Tavrolin" and
// "SetSpeed_Tavrolin" act on the current run without a reply;
// "Update_Tavrolin_Attr" changes a property of a component of the current
// circuit and answers {"updateCmpResult": true|false} (with "error":
// "Circuit not initialized" when no circuit was started). Other operations
// do nothing.
//
// The run itself lives in the engine's RealtimeSession; the handler object
// keeps nothing between messages.
class SimMessageHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage& message) override;
};

// The text form of a parameter value: a string as it is, a boolean as "true"
// or "false", a number as its compact JSON text (2.5, 12).
std::string param_text(const nlohmann::json& value);

// The speed factor for the host's speed text: the leading integer n of the
// text (blanks skipped, a sign allowed, anything after the digits ignored)
// gives n / 10 for 1..30 and 3 e^((n - 30) / 10) otherwise. A text without
// such a number, or one outside the 32-bit range, gives 0.8 with
// `*converted` false. The Simulator keeps the factor within its bounds.
double speed_factor_from_text(const std::string& text, bool* converted = nullptr);
