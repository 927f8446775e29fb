#include "server/ModuleHandlers.h"

#include <iostream>

namespace {

std::map<std::string, MessageHandlerFactory>& factories()
{
    // Built on first use, so registrations from any file's static
    // initialisation find it ready.
    static std::map<std::string, MessageHandlerFactory> table;
    return table;
}

}  // namespace

const std::map<std::string, MessageHandlerFactory>& module_handler_factories()
{
    return factories();
}

void register_module_handler(const std::string& module, MessageHandlerFactory factory)
{
    if (!factories().emplace(module, factory).second) {
        std::cerr << "A handler for module \"" << module << "\" is registered twice; the first one stays." << std::endl;
    }
}
