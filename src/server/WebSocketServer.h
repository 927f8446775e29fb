#pragma once
// The WebSocket front end the host talks to. The WebSocket library stays
// inside WebSocketServer.cpp; everything else sees HostConnection.

#include <memory>
#include <string>

class WebSocketServer
{
public:
    WebSocketServer();
    ~WebSocketServer();

    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    // Listens at `port` on every loopback service address and starts
    // accepting. On failure returns false with the reason in `*error`.
    bool listen(int port, std::string* error);

    // Runs the event loop on the calling thread: every message handler and
    // every send started from it run here, one message at a time. Returns
    // when the loop is stopped or has no work; an exception that ends the
    // loop is logged here.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
