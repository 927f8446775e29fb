#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class HostConnection;

// Routes a message to the function registered for its event type (the
// module name, matched exactly).
class EventDispatcher
{
public:
    using HandlerFunction =
        std::function<void(const nlohmann::json& document, const std::shared_ptr<HostConnection>& connection)>;

    // Stores `function` under `eventType`, replacing an earlier one.
    void registerHandler(const std::string& eventType, HandlerFunction function);

    // Calls the function stored under `eventType`. Without one, logs
    // "No handler registered for event type: <type>" and returns false.
    bool dispatch(const std::string& eventType, const nlohmann::json& document,
                  const std::shared_ptr<HostConnection>& connection) const;

private:
    std::map<std::string, HandlerFunction> m_handlers;
};
