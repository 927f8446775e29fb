#pragma once
// A plain TCP client socket for tests, with time limits on every wait.

#include <chrono>
#include <optional>
#include <string>

#include "support/Deadline.h"

namespace tarnek_test {

constexpr unsigned short kClaimPort = 17965;

class TcpConnection
{
public:
    // Connects to `host` (an IPv4 or IPv6 literal) at `port`. Throws
    // std::runtime_error when the connection cannot be made in time.
    TcpConnection(const std::string& host, unsigned short port, std::chrono::milliseconds timeout = kDeadline);
    ~TcpConnection();

    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Writes all of `bytes`; false when the peer has gone.
    bool send(const std::string& bytes);

    // Waits up to `timeout` for bytes; appends what arrived to `out`.
    // Returns false when the peer has closed (or reset) the connection and
    // nothing more can come, true otherwise (also on time-out, with nothing
    // appended).
    bool receive(std::string& out, std::chrono::milliseconds timeout);

    // Reads until the peer closes the connection. nullopt when it has not
    // closed it within `timeout`.
    std::optional<std::string> receiveUntilClosed(std::chrono::milliseconds timeout = kDeadline);

    // Closes our side at once.
    void close();

private:
    int m_fd = -1;
};

// Sends one raw HTTP request to 127.0.0.1:`port` and returns every byte of
// the answer up to the server's close. Throws std::runtime_error when the
// connection fails or the server does not close it within `timeout`.
std::string http_exchange(const std::string& request, unsigned short port = kClaimPort,
                          std::chrono::milliseconds timeout = kDeadline);

// The host's claim request: "GET /eda_simulation_server?type=test HTTP/1.1",
// with an "Origin" header when `origin` is given, as a browser sends it.
std::string claim_request(const std::optional<std::string>& origin = std::nullopt);

}  // namespace tarnek_test
