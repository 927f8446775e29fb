#pragma once
// Which handler serves which module.
//
// A module's handler plugs in from its own source file, and nowhere else:
//
//   static const ModuleHandlerRegistration<NgSpiceMessageHandler> registration("ngspice");
//
// The engine links the server library whole, so every registration in this
// folder takes effect; a test that wants the registered handlers links it
// the same way.

#include <map>
#include <memory>
#include <string>

#include "server/IMessageHandler.h"

using MessageHandlerFactory = std::unique_ptr<IMessageHandler> (*)();

// Every registered module with the factory of its handler. Filled during
// static initialisation, only read afterwards.
const std::map<std::string, MessageHandlerFactory>& module_handler_factories();

// Registers `factory` for `module`. A second registration of the same module
// is refused with an error line: the first handler stays.
void register_module_handler(const std::string& module, MessageHandlerFactory factory);

template <class Handler>
class ModuleHandlerRegistration
{
public:
    explicit ModuleHandlerRegistration(const char* module)
    {
        register_module_handler(module,
                                []() -> std::unique_ptr<IMessageHandler> { return std::make_unique<Handler>(); });
    }
};
