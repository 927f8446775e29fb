#include "server/MessageFrontEnd.h"

#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "server/EventDispatcher.h"
#include "server/IMessageHandler.h"
#include "server/ModuleHandlers.h"
#include "server/ProcessEnd.h"
#include "server/SimMessage.h"
#include "server/Timestamp.h"

namespace {

// Parser messages quote the offending token; keep a log line short whatever
// the payload held.
std::string clipped(std::string text, std::size_t limit = 300)
{
    if (text.size() > limit) {
        text.resize(limit);
        text += "...";
    }
    return text;
}

}  // namespace

std::string log_quoted(const std::string& text)
{
    return clipped(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 80);
}

namespace {

// Thrown by the parser callback to stop reading a message nested too deeply.
class NestedTooDeeply : public std::runtime_error
{
public:
    NestedTooDeeply() : std::runtime_error("nested deeper than " + std::to_string(kMaxMessageNesting) + " levels") {}
};

// Parses a host message. Copying, comparing and freeing a JSON tree recurse
// once per level, so a message nested a hundred thousand levels deep would
// overflow the stack: the depth is counted while parsing, and parsing stops
// at the first container too deep, before any such tree exists.
nlohmann::json parse_message(const std::string& payload)
{
    using Event = nlohmann::json::parse_event_t;
    return nlohmann::json::parse(payload, [](int depth, Event event, const nlohmann::json&) {
        // `depth` counts the containers around the one that starts.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxMessageNesting)
            throw NestedTooDeeply();
        return true;
    });
}

void send_reply(const std::shared_ptr<HostConnection>& connection, const std::string& text)
{
    std::string reason;
    if (connection && !connection->sendText(text, &reason)) {
        std::cerr << "Cannot send the reply: " << reason << std::endl;
    }
}

}  // namespace

std::string error_reply_text(const ValidationError& error)
{
    const nlohmann::json reply = {
        {"status", "error"}, {"errorCode", error.errorCode}, {"message", error.message}, {"field", error.field}};
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void handle_host_message(const std::string& payload, const std::shared_ptr<HostConnection>& connection)
{
    nlohmann::json document;
    std::optional<std::string> invalid;
    try {
        document = parse_message(payload);
    } catch (const nlohmann::json::exception& e) {
        invalid = e.what();
    } catch (const NestedTooDeeply& e) {
        invalid = e.what();
    }
    if (invalid) {
        std::cerr << "Message is not valid JSON: " << clipped(*invalid) << std::endl;
        send_reply(connection, error_reply_text({"INVALID_JSON", "Message is not valid JSON", ""}));
        return;
    }

    const SimMessage message(document, connection);
    ValidationError error;
    if (!validate_message(message, &error)) {
        send_reply(connection, error_reply_text(error));
        return;
    }

    EventDispatcher dispatcher;
    for (const auto& [module, factory] : module_handler_factories()) {
        dispatcher.registerHandler(
            module, [&message, makeHandler = factory](const nlohmann::json&, const std::shared_ptr<HostConnection>&) {
                const std::unique_ptr<IMessageHandler> handler = makeHandler();
                handler->handleMessage(message);
            });
    }
    try {
        dispatcher.dispatch(message.module, document, connection);
    } catch (const std::exception& e) {
        std::cerr << "Error while handling " << log_quoted(message.operation) << " of module "
                  << log_quoted(message.module) << ": " << clipped(e.what()) << std::endl;
    } catch (...) {
        std::cerr << "Error while handling " << log_quoted(message.operation) << " of module "
                  << log_quoted(message.module) << ": unknown exception" << std::endl;
    }
}

std::string connection_closed_text(const std::string& timestamp, unsigned long processId, const std::string& threadId)
{
    return "\n[" + timestamp + "] PID:" + std::to_string(processId) + " TID:" + threadId
           + " - Connection closed, stopping server.\n";
}

void handle_connection_closed()
{
    std::ostringstream threadId;
    threadId.imbue(std::locale::classic());
    threadId << std::this_thread::get_id();
    // One write, so no other thread's line can come between the two lines.
    std::cout << connection_closed_text(current_timestamp(), platform::process_id(), threadId.str()) << std::flush;
    end_process(0);
}
