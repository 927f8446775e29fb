#pragma once
// A small WebSocket client (RFC 6455) for tests: what a host does, plus a
// few raw operations for malformed or oversized input.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "support/Deadline.h"
#include "support/TcpConnection.h"

namespace tarnek_test {

class WebSocketClient
{
public:
    // Connects to `host` (IPv4 or IPv6 literal) at `port` and completes the
    // opening handshake, with an "Origin" header when `origin` is given (as
    // a browser sends it). Throws std::runtime_error when either fails; a
    // refused handshake's message holds the server's status line.
    explicit WebSocketClient(unsigned short port, const std::string& host = "127.0.0.1",
                             std::chrono::milliseconds timeout = kDeadline,
                             const std::optional<std::string>& origin = std::nullopt);

    // One text or binary message in a single frame. False when the
    // connection has gone.
    bool sendText(const std::string& payload);
    bool sendBinary(const std::string& payload);

    // One frame of any kind, as given (masked as a client must).
    bool sendFrame(std::uint8_t opcode, const std::string& payload, bool final = true);

    // Bytes straight onto the socket, e.g. a frame header that announces more
    // than will ever come.
    bool sendRaw(const std::string& bytes);

    // The next data message (text or binary) from the server. nullopt when
    // none comes within `timeout` or the connection has ended.
    std::optional<std::string> receiveText(std::chrono::milliseconds timeout = kDeadline);

    // True when no data message arrives within `window` (and the connection
    // is still up at the end of it).
    bool noFrameWithin(std::chrono::milliseconds window);

    // Waits until the server ends the connection (close frame or end of
    // stream). False when it is still up after `timeout`.
    bool waitClosed(std::chrono::milliseconds timeout = kDeadline);

    // Starts the closing handshake (close frame, status 1000).
    void close();

    // Drops the TCP connection without any closing handshake.
    void drop();

    bool closed() const { return m_closed; }

    // A client frame: FIN/opcode byte, masked length, mask, masked payload.
    static std::string encodeFrame(std::uint8_t opcode, const std::string& payload, bool final = true);

private:
    // Takes one complete frame out of m_buffer when there is one.
    enum class Frame { None, Data, Control };
    Frame takeFrame(std::string& message);
    bool pump(std::chrono::steady_clock::time_point deadline);

    TcpConnection m_tcp;
    std::string m_buffer;   // bytes received and not yet parsed
    std::string m_partial;  // fragments of a message in progress
    bool m_closed = false;
};

}  // namespace tarnek_test
