/*
 * Handles the "server" module: "CloseServer" stops the connection's server when there is a
 * connection, then ends the process with status 0.
 */
#include "server/ServerMessageHandler.h"

#include "server/ModuleHandlers.h"
#include "server/ProcessEnd.h"
#include "server/SimMessage.h"

static const ModuleHandlerRegistration<ServerMessageHandler> registration("server");

void ServerMessageHandler::handleMessage(const SimMessage& message)
{
    if (message.operation != "CloseServer")
        return;
    if (message.connection)
        message.connection->stopServer();
    end_process(0);
}
