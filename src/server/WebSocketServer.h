#pragma once
// The WebSocket front end the host talks to. The WebSocket library stays
// inside WebSocketServer.cpp; everything else sees HostConnection.

#include <cstddef>
#include <memory>
#include <string>

class EngineClaim;

class WebSocketServer
{
public:
    // Most WebSocket connections open at once (the host needs one or two).
    // One more is answered "503 Service Unavailable" on its upgrade request
    // and closed.
    static constexpr std::size_t kMaxConnections = 32;

    // A handshake with an Origin header that `claim` does not admit is
    // answered "403 Forbidden" and never opens; the refusals are logged at
    // most a line a second. So is each kind of failed handshake (refused,
    // bad, dropped by the client) in the library's lines. `claim` must
    // outlive the server.
    explicit WebSocketServer(const EngineClaim& claim);
    ~WebSocketServer();

    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    // Listens at `port` on every loopback service address and starts
    // accepting. On failure returns false with the reason in `*error`.
    // A failed accept is logged (at most a line a second) and tried again
    // after a pause.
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
