/*
 * Opens a non-blocking TCP connection to a numeric IPv4 or IPv6 address and moves raw bytes over
 * it with poll-based timeouts, for tests that speak HTTP to the engine directly. The constructor
 * completes the connect by waiting until the socket is writable and then reading SO_ERROR. send
 * loops until every byte is written; receive appends at most one chunk per call;
 * receiveUntilClosed repeats receive until the peer closes. http_exchange chains these for one
 * request and its answer, and claim_request builds the GET request for the claim path.
 */
#include "support/TcpConnection.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnek_test {

using Clock = std::chrono::steady_clock;

namespace {

int remaining_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at 0 because a negative poll timeout would wait forever; 0 makes poll return at
    // once.
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TcpConnection::TcpConnection(const std::string& host, unsigned short port, std::chrono::milliseconds timeout)
{
    // sockaddr_storage is large enough for either family; only the view whose parse succeeds is
    // filled.
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Only numeric addresses are accepted; there is no name lookup, so a host name throws.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(sockaddr_in6);
    } else {
        throw std::runtime_error("not an IP address: " + host);
    }
    // SOCK_CLOEXEC keeps the descriptor out of programs this process later executes.
    m_fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // A non-blocking connect normally returns EINPROGRESS; the outcome is learned after poll.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno != EINPROGRESS) {
        const std::string reason = std::strerror(errno);
        close();
        throw std::runtime_error("connect to " + host + ":" + std::to_string(port) + ": " + reason);
    }
    pollfd waiter{m_fd, POLLOUT, 0};
    // Writable means the connect finished, whether or not it succeeded; SO_ERROR tells which. A
    // poll result of 0 or an error is reported as timed out.
    const int ready = ::poll(&waiter, 1, static_cast<int>(timeout.count()));
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (ready == 1)
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &errorLength);
    if (ready != 1 || error != 0) {
        const std::string reason = ready == 1 ? std::strerror(error) : "timed out";
        close();
        throw std::runtime_error("connect to " + host + ":" + std::to_string(port) + ": " + reason);
    }
}

TcpConnection::~TcpConnection()
{
    close();
}

void TcpConnection::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 makes close repeatable, so the destructor after an explicit close does
    // nothing.
    m_fd = -1;
}

bool TcpConnection::send(const std::string& bytes)
{
    std::size_t done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error here instead of a SIGPIPE that
        // would end the test program.
        const ssize_t sent = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd waiter{m_fd, POLLOUT, 0};
            if (::poll(&waiter, 1, static_cast<int>(std::chrono::milliseconds(kDeadline).count())) <= 0)
                return false;
        } else {
            return false;
        }
    }
    // False when the socket was closed before or during the send.
    return m_fd >= 0;
}

bool TcpConnection::receive(std::string& out, std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return false;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        pollfd waiter{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiter, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // True with nothing appended means still open but silent; only a close, a reset or a recv
        // error gives false.
        if (ready <= 0)
            return true;  // nothing within the time
        char chunk[65536];
        // One recv of up to 64 KiB per call; the caller loops for more.
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            out.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        return false;  // closed or reset
    }
}

std::optional<std::string> TcpConnection::receiveUntilClosed(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string all;
    while (receive(all, std::chrono::milliseconds(remaining_ms(deadline)))) {
        // receive returning true after the deadline means the peer is still open, so no full
        // answer is returned.
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
    return all;
}

std::string http_exchange(const std::string& request, unsigned short port, std::chrono::milliseconds timeout)
{
    // Always the loopback address; the same timeout bounds the connect and, separately, the
    // reading.
    TcpConnection connection("127.0.0.1", port, timeout);
    if (!connection.send(request))
        throw std::runtime_error("the server closed before the request was sent");
    std::optional<std::string> answer = connection.receiveUntilClosed(timeout);
    if (!answer)
        throw std::runtime_error("the server did not close the connection in time");
    return *answer;
}

std::string claim_request(const std::optional<std::string>& origin)
{
    // The Origin line is added only when given, before the empty line that ends the headers; the
    // Host header stays fixed whatever port is used.
    const std::string originLine = origin ? "Origin: " + *origin + "\r\n" : "";
    return "GET /eda_simulation_server?type=test HTTP/1.1\r\nHost: 127.0.0.1:17965\r\n" + originLine + "\r\n";
}

}  // namespace tarnek_test
