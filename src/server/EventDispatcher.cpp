/*
 * Keeps one handler per event type in a map and calls it on dispatch; registering a type again
 * overwrites the earlier handler, and an unknown type is logged and reported as false.
 */
#include "server/EventDispatcher.h"

#include <iostream>

void EventDispatcher::registerHandler(const std::string& eventType, HandlerFunction function)
{
    m_handlers[eventType] = std::move(function);
}

bool EventDispatcher::dispatch(const std::string& eventType, const nlohmann::json& document,
                               const std::shared_ptr<HostConnection>& connection) const
{
    const auto found = m_handlers.find(eventType);
    if (found == m_handlers.end()) {
        std::cerr << "No handler registered for event type: " << eventType << std::endl;
        return false;
    }
    found->second(document, connection);
    return true;
}
