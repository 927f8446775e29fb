/*
 * Dispatches "tavrolin" operations to the engine's one RealtimeSession, turning JSON parameters
 * into text with param_text. Only property updates get a reply, built from the optional result of
 * update. speed_factor_from_text turns the host's speed setting into the Simulator's factor.
 */
#include "server/SimMessageHandler.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "kernel/Simulator.h"
#include "server/ModuleHandlers.h"
#include "server/RealtimeSession.h"
#include "server/SimMessage.h"

static const ModuleHandlerRegistration<SimMessageHandler> registration("tavrolin");

std::string param_text(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    // Numbers, nulls, arrays and objects are dumped compactly, e.g. 2.5 gives "2.5"; invalid UTF-8
    // is replaced instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

double speed_factor_from_text(const std::string& text, bool* converted)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Cleared so that an ERANGE seen afterwards comes from this strtoll call alone.
    errno = 0;
    const long long setting = std::strtoll(begin, &end, 10);
    // end equal to begin means no digits were read; the range check keeps the int cast below
    // lossless, e.g. "5000000000" fails and gives 0.8.
    const bool ok = end != begin && errno != ERANGE && setting >= INT_MIN && setting <= INT_MAX;
    if (converted)
        *converted = ok;
    if (!ok)
        return 0.8;
    return Simulator::speedFromSetting(static_cast<int>(setting));
}

namespace {

void send_update_reply(const SimMessage& message, const nlohmann::json& reply)
{
    std::string reason;
    if (!message.connection
        || !message.connection->sendText(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &reason))
        std::cerr << "Error: the update reply was not sent: " << reason << std::endl;
}

}  // namespace

void SimMessageHandler::handleMessage(const SimMessage& message)
{
    RealtimeSession& session = RealtimeSession::engine();
    const std::string& operation = message.operation;
    // Validation has checked that every parameter named here is present.
    if (operation == "Start_Tavrolin") {
        // The boolean result of start is dropped; start logs its own failures.
        session.start(param_text(message.params.at("Netlist")), message.connection);
    } else if (operation == "Stop_Tavrolin") {
        session.stop();
    } else if (operation == "Pause_Tavrolin") {
        session.pause();
    } else if (operation == "Resume_Tavrolin") {
        session.resume();
    } else if (operation == "SetSpeed_Tavrolin") {
        session.setSpeed(param_text(message.params.at("Speed")));
    } else if (operation == "Update_Tavrolin_Attr") {
        const std::optional<bool> applied =
            session.update(param_text(message.params.at("updateCirID")), param_text(message.params.at("attrInput")),
                           param_text(message.params.at("updateValue")));
        nlohmann::json reply;
        // An empty optional means no current circuit, which the reply reports as an error with a
        // false result.
        if (applied) {
            reply["updateCmpResult"] = *applied;
        } else {
            reply["error"] = "Circuit not initialized";
            reply["updateCmpResult"] = false;
        }
        send_update_reply(message, reply);
    }
}
