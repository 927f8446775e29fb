#pragma once

#include "server/IMessageHandler.h"

// The "server" module: "CloseServer" stops the event loop and ends the
// process with status 0, without a reply. Other operations do nothing.
class ServerMessageHandler : public IMessageHandler
{
public:
    void handleMessage(const SimMessage& message) override;
};
