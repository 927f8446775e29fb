#pragma once

#include <string>

// The host connection a message came on, as handlers see it: the one way
// for a handler to answer the host or to stop the server.
//
// A handler gets it from SimMessage::connection (a shared pointer it may
// copy and keep, e.g. for a result-pump thread). The connection itself is
// not kept alive by it: once the host has gone, sendText just returns false.
class HostConnection
{
public:
    virtual ~HostConnection() = default;

    // Sends `payload` as one text frame. Safe to call from any thread; frames
    // sent on one connection keep their order. Never throws: returns false,
    // with the reason in `*error` when given, if the connection cannot take
    // the frame (closed, or not open yet).
    virtual bool sendText(const std::string& payload, std::string* error = nullptr) = 0;
    // The same for a payload the caller gives away (a large reply): the
    // connection may take it over instead of copying it.
    virtual bool sendText(std::string&& payload, std::string* error = nullptr)
    {
        return sendText(static_cast<const std::string&>(payload), error);
    }

    // What became of a stream frame.
    enum class StreamSend {
        Sent,     // on its way
        Skipped,  // this frame, or one since the last call, was dropped: the host is not reading
        Failed    // the connection takes no more frames
    };

    // Sends one frame of a result stream: like sendText, except that a frame
    // is dropped instead of queued while the host leaves too much unread, so
    // a host that stops reading cannot make the engine grow. Replies go
    // through sendText and are never dropped. Safe to call from any thread;
    // never throws. Connections without such a bound send as sendText does.
    virtual StreamSend sendStreamText(std::string payload, std::string* error = nullptr)
    {
        return sendText(payload, error) ? StreamSend::Sent : StreamSend::Failed;
    }

    // Asks the event loop that serves this connection to stop.
    virtual void stopServer() = 0;
};
