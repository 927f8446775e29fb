/*
 * Fills the envelope fields from a parsed JSON document; a thrown error is logged and ends the
 * reading, leaving the later fields at their defaults.
 */
#include "server/SimMessage.h"

#include <iostream>

SimMessage::SimMessage(const nlohmann::json& document, std::shared_ptr<HostConnection> hostConnection)
    : connection(std::move(hostConnection))
{
    try {
        // value() gives the default only when the key is absent; a present non-string value throws
        // type_error.
        system = document.value("system", std::string("simulation"));
        const std::pair<const char*, std::string*> texts[] = {
            {"module", &module}, {"component", &component}, {"operation", &operation}, {"sessionId", &sessionId}};
        for (const auto& [key, field] : texts) {
            if (document.contains(key))
                *field = document.at(key).get<std::string>();
        }
        if (document.contains("params") && document.at("params").is_object())
            params = document.at("params");
    } catch (const nlohmann::json::type_error& e) {
        std::cerr << "Type error: " << e.what() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
    }
}
