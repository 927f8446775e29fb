#pragma once

struct SimMessage;

// The handler of one module's messages. A handler object is made for one
// message and dropped after it; it keeps nothing between messages (what a
// module keeps lives in that module's own objects).
class IMessageHandler
{
public:
    virtual void handleMessage(const SimMessage& message) = 0;
    virtual ~IMessageHandler() = default;
};
