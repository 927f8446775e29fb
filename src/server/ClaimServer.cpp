#include "server/ClaimServer.h"

#include <iostream>
#include <locale>
#include <optional>
#include <sstream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "server/AcceptThrottle.h"
#include "server/ProcessEnd.h"
#include "utils/utils.h"

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Spaces and tabs around a header line's name or value dropped.
std::string_view trim_blanks(std::string_view text)
{
    return trim_spaces(text, " \t");
}

}  // namespace

ClaimRequest parse_request_head(std::string_view head)
{
    std::istringstream words{std::string(head)};
    words.imbue(std::locale::classic());
    ClaimRequest request;
    words >> request.method >> request.target >> request.version;

    // The header lines follow the request line, up to the first empty line.
    for (std::size_t end = head.find("\r\n"); end != std::string_view::npos;) {
        const std::size_t start = end + 2;
        end = head.find("\r\n", start);
        const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || to_lower(std::string(trim_blanks(line.substr(0, colon)))) != "origin")
            continue;
        if (request.origin)
            request.origin->append(", ");
        else
            request.origin.emplace();
        request.origin->append(trim_blanks(line.substr(colon + 1)));
    }
    return request;
}

bool is_claim(const ClaimRequest& request)
{
    return request.method == "GET" && request.target.find("/eda_simulation_server?type=test") != std::string::npos;
}

namespace {

std::string json_response(const std::string& statusLine, const std::string& body)
{
    return statusLine + "\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

std::string claim_granted_response()
{
    return json_response("HTTP/1.1 200 OK", R"({"status":"success"})");
}

std::string claim_refused_response()
{
    // The host shows this text to its user as it stands.
    return json_response(
        "HTTP/1.1 403 Forbidden",
        R"({"status":"error","message":"该引擎已经被使用过一次，需要重新初始化引擎或者重新打开引擎"})");
}

std::string not_found_response()
{
    return "HTTP/1.1 404 Not Found\r\n\r\n";
}

bool EngineClaim::take(std::optional<std::string> origin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_claimed)
        return false;
    m_claimed = true;
    m_origin = std::move(origin);
    return true;
}

bool EngineClaim::admits(const std::optional<std::string>& origin) const
{
    if (!origin)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_claimed && m_origin == origin;
}

namespace {

bool out_of_descriptors(const error_code& ec)
{
    return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

// All of the endpoint runs on the thread that calls serve(); only stop()
// comes from elsewhere, and io_context::stop is thread-safe.
struct ClaimServer::Impl
{
    Impl(EngineClaim& engineClaim, std::function<void()> onSecond, Limits lim)
        : claim(engineClaim), onSecondClaim(std::move(onSecond)), limits(lim), acceptor(io), spare(io), retry(io)
    {
    }

    enum class Answer { Granted, Refused, NotFound };

    // One connection, from accept to close. Handlers hold it alive; `done`
    // keeps a late deadline from touching a connection that has finished.
    struct Exchange
    {
        Exchange(asio::io_context& io, std::size_t maxBytes) : socket(io), timer(io), request(maxBytes) {}
        tcp::socket socket;
        asio::steady_timer timer;
        asio::streambuf request;
        std::string reply;
        bool replying = false;  // the request is read, the reply on its way
        bool timedOut = false;
        bool done = false;
    };
    using ExchangePtr = std::shared_ptr<Exchange>;

    void acceptNext()
    {
        auto exchange = std::make_shared<Exchange>(io, limits.maxRequestBytes);
        acceptor.async_accept(exchange->socket, [this, exchange](const error_code& ec) {
            if (ec == asio::error::operation_aborted)
                return;  // stopped
            if (ec) {
                acceptFailed(ec);
                return;
            }
            serveConnection(exchange);
            acceptNext();  // the next client is served alongside this one
        });
    }

    // The endpoint keeps listening whatever went wrong. When the process is
    // out of file descriptors, the spare one is given up for the client
    // waiting, so a claim is answered even then; otherwise the accept is
    // tried again after a pause, which keeps a lasting failure from spinning.
    void acceptFailed(const error_code& ec)
    {
        if (const std::optional<std::size_t> unlogged = throttle.failed(AcceptThrottle::Clock::now())) {
            std::cerr << "HTTP Server Exception: accept: " << ec.message() << "; still listening"
                      << AcceptThrottle::unloggedNote(*unlogged) << std::endl;
        }
        if (out_of_descriptors(ec) && spare.is_open()) {
            error_code ignored;
            spare.close(ignored);
            acceptNext();
            return;
        }
        retry.expires_after(AcceptThrottle::kRetryDelay);
        retry.async_wait([this](const error_code& waitError) {
            if (waitError)
                return;
            keepSpareDescriptor();
            acceptNext();
        });
    }

    // Holds one file descriptor in reserve (an unbound socket) for the
    // moment the process has none left.
    void keepSpareDescriptor()
    {
        if (spare.is_open())
            return;
        error_code ignored;
        spare.open(tcp::v4(), ignored);
    }

    void serveConnection(const ExchangePtr& exchange)
    {
        // The deadline covers the whole exchange: reading the request and
        // having the reply taken.
        exchange->timer.expires_after(limits.timeout);
        exchange->timer.async_wait([this, exchange](const error_code& ec) {
            if (ec || exchange->done)
                return;
            exchange->timedOut = true;
            // Logged before the close, so the line is there once the client
            // sees the connection end.
            if (exchange->replying) {
                std::cerr << "[Error] Reply not taken within " << limits.timeout.count() << " ms; connection closed."
                          << std::endl;
            } else {
                std::cerr << "[Error] No complete request within " << limits.timeout.count()
                          << " ms; connection closed." << std::endl;
            }
            error_code ignored;
            exchange->socket.close(ignored);
        });
        asio::async_read_until(exchange->socket, exchange->request, "\r\n\r\n",
                               [this, exchange](const error_code& ec, std::size_t headLength) {
                                   if (ec) {
                                       if (!exchange->timedOut)
                                           reportReadError(ec);
                                       finish(exchange);
                                       return;
                                   }
                                   answer(exchange, headLength);
                               });
    }

    void reportReadError(const error_code& ec)
    {
        if (ec == asio::error::eof) {
            std::cerr << "[Warning] Client disconnected (EOF)." << std::endl;
        } else if (ec == asio::error::not_found) {
            std::cerr << "[Error] Request head larger than " << limits.maxRequestBytes << " bytes; connection closed."
                      << std::endl;
        } else {
            std::cerr << "[Error] " << ec.message() << std::endl;
        }
    }

    void answer(const ExchangePtr& exchange, std::size_t headLength)
    {
        const char* data = static_cast<const char*>(exchange->request.data().data());
        const ClaimRequest head = parse_request_head(std::string_view(data, headLength));
        Answer kind = Answer::NotFound;
        // Taken before the answer goes out: once the host has its answer, its
        // WebSocket is admitted.
        if (is_claim(head))
            kind = claim.take(head.origin) ? Answer::Granted : Answer::Refused;
        exchange->reply = kind == Answer::Granted   ? claim_granted_response()
                          : kind == Answer::Refused ? claim_refused_response()
                                                    : not_found_response();
        exchange->replying = true;
        asio::async_write(exchange->socket, asio::buffer(exchange->reply),
                          [this, exchange, kind](const error_code& ec, std::size_t) {
                              if (ec) {
                                  if (!exchange->timedOut)
                                      std::cerr << "[Error] " << ec.message() << std::endl;
                              } else if (kind == Answer::Granted) {
                                  std::cout << "Activation confirmed. Server is operational." << std::endl;
                              } else if (kind == Answer::Refused) {
                                  std::cout << "This engine has already been used once. "
                                               "Please restart the engine to reinitialize"
                                            << std::endl;
                                  onSecondClaim();
                              }
                              finish(exchange);
                          });
    }

    void finish(const ExchangePtr& exchange)
    {
        exchange->done = true;
        exchange->timer.cancel();
        error_code ignored;
        exchange->socket.close(ignored);
        keepSpareDescriptor();
    }

    EngineClaim& claim;
    std::function<void()> onSecondClaim;
    Limits limits;
    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::socket spare;         // the reserved descriptor, when held
    asio::steady_timer retry;  // the pause after a failed accept
    AcceptThrottle throttle;
};

ClaimServer::ClaimServer(EngineClaim& claim, std::function<void()> onSecondClaim)
    : ClaimServer(claim, std::move(onSecondClaim), Limits{})
{
}

ClaimServer::ClaimServer(EngineClaim& claim, std::function<void()> onSecondClaim, Limits limits)
    : m_impl(std::make_unique<Impl>(claim, std::move(onSecondClaim), limits))
{
}

ClaimServer::~ClaimServer() = default;

bool ClaimServer::open(const std::string& address, unsigned short port)
{
    tcp::acceptor& acceptor = m_impl->acceptor;
    error_code ec;
    const char* step = "address";
    const auto ip = asio::ip::make_address(address, ec);
    const tcp::endpoint where(ip, port);
    if (!ec) {
        step = "open";
        acceptor.open(where.protocol(), ec);
    }
    if (!ec) {
        step = "set_option";
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        step = "bind";
        acceptor.bind(where, ec);
    }
    if (!ec) {
        step = "listen";
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        std::cerr << "HTTP Server Exception: " << step << ": " << ec.message() << std::endl;
        error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    return true;
}

unsigned short ClaimServer::port() const
{
    error_code ec;
    const tcp::endpoint local = m_impl->acceptor.local_endpoint(ec);
    return ec ? 0 : local.port();
}

void ClaimServer::serve()
{
    if (!m_impl->acceptor.is_open())
        return;
    m_impl->keepSpareDescriptor();
    m_impl->acceptNext();
    m_impl->io.run();
}

void ClaimServer::stop()
{
    m_impl->io.stop();
}

void run_claim_server(EngineClaim& claim, const std::function<void()>& opened)
{
    ClaimServer server(claim, [] { end_process(0); });
    const bool listening = server.open("127.0.0.1", kClaimPort);
    if (opened)
        opened();
    if (listening)
        server.serve();
}
