#include "server/WebSocketServer.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include "server/AcceptThrottle.h"
#include "server/ClaimServer.h"
#include "server/MessageFrontEnd.h"
#include "server/ServicePort.h"
#include "server/WebSocketErrorLog.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// The configuration with real locks (result pumps send from their own
// threads while the event loop runs), and an error log that paces the lines
// of failed handshakes.
struct EndpointConfig : websocketpp::config::asio
{
    using elog_type = WebSocketErrorLog;

    struct transport_config : websocketpp::config::asio::transport_config
    {
        using elog_type = WebSocketErrorLog;
    };
    using transport_type = websocketpp::transport::asio::endpoint<transport_config>;
};

using Endpoint = websocketpp::server<EndpointConfig>;

// Stream frames of one connection object that may wait, in bytes, in each of
// the two places they wait: handed to the event loop and not yet taken by
// it, and in the library's queue for the host to read. Beyond, frames are
// dropped.
constexpr std::size_t kMaxQueuedStreamBytes = std::size_t{64} << 20;

// The stream frames one connection object has on their way. Shared with the
// sends it posts to the event loop.
struct StreamOutbox
{
    std::atomic<std::size_t> posted{0};  // bytes posted to the event loop, not yet taken by it
    std::atomic<bool> dropped{false};    // a frame was dropped since the sender last asked
    std::mutex mutex;                    // guards failure
    std::string failure;                 // why the connection takes no frame; empty while it does
};

// Runs on the event loop. The library's send queue of a connection changes
// only there (replies are sent there too, and the library writes there), so
// its size is read there without a race.
void send_stream_frame(Endpoint& endpoint, const websocketpp::connection_hdl& handle, StreamOutbox& outbox,
                       const std::string& text)
{
    outbox.posted -= text.size();
    websocketpp::lib::error_code ec;
    const Endpoint::connection_ptr connection = endpoint.get_con_from_hdl(handle, ec);
    if (!ec && connection->get_buffered_amount() >= kMaxQueuedStreamBytes) {
        outbox.dropped = true;
        return;
    }
    if (!ec)
        ec = connection->send(text, websocketpp::frame::opcode::text);
    if (ec) {
        std::lock_guard<std::mutex> lock(outbox.mutex);
        if (outbox.failure.empty())
            outbox.failure = ec.message();
    }
}

class WebSocketConnection : public HostConnection
{
public:
    WebSocketConnection(Endpoint* endpoint, websocketpp::connection_hdl handle)
        : m_endpoint(endpoint), m_handle(std::move(handle)), m_outbox(std::make_shared<StreamOutbox>())
    {
    }

    bool sendText(const std::string& payload, std::string* error) override
    {
        websocketpp::lib::error_code ec;
        m_endpoint->send(m_handle, payload, websocketpp::frame::opcode::text, ec);
        if (ec && error)
            *error = ec.message();
        return !ec;
    }

    // The payload becomes the frame's own: no copy, and no second check of
    // its UTF-8 (the JSON writer gives valid UTF-8).
    bool sendText(std::string&& payload, std::string* error) override
    {
        websocketpp::lib::error_code ec;
        Endpoint::connection_ptr connection = m_endpoint->get_con_from_hdl(m_handle, ec);
        if (!ec) {
            const auto size = payload.size();
            auto frame = websocketpp::lib::make_shared<EndpointConfig::message_type>(
                nullptr, websocketpp::frame::opcode::text, 0);
            frame->get_raw_payload().swap(payload);
            frame->set_header(websocketpp::frame::prepare_header(
                websocketpp::frame::basic_header(websocketpp::frame::opcode::text, size, true, false),
                websocketpp::frame::extended_header(size)));
            frame->set_prepared(true);
            ec = connection->send(frame);
        }
        if (ec && error)
            *error = ec.message();
        return !ec;
    }

    StreamSend sendStreamText(std::string payload, std::string* error) override
    {
        {
            std::lock_guard<std::mutex> lock(m_outbox->mutex);
            if (!m_outbox->failure.empty()) {
                if (error)
                    *error = m_outbox->failure;
                return StreamSend::Failed;
            }
        }
        const bool dropped = m_outbox->dropped.exchange(false);
        if (m_outbox->posted.load() >= kMaxQueuedStreamBytes)
            return StreamSend::Skipped;  // the event loop is held up
        m_outbox->posted += payload.size();
        asio::post(m_endpoint->get_io_service(),
                   [endpoint = m_endpoint, handle = m_handle, outbox = m_outbox, text = std::move(payload)] {
                       send_stream_frame(*endpoint, handle, *outbox, text);
                   });
        return dropped ? StreamSend::Skipped : StreamSend::Sent;
    }

    void stopServer() override { m_endpoint->get_io_service().stop(); }

private:
    // The endpoint lives until the process ends, so this never dangles.
    Endpoint* m_endpoint;
    websocketpp::connection_hdl m_handle;
    std::shared_ptr<StreamOutbox> m_outbox;
};

// Accepts TCP connections on one address and hands them to the endpoint.
//
// The endpoint's own accept loop accepts again at once after a failure and
// logs every one: with the file descriptors used up, that spins and floods
// the log. This loop pauses after a failure and logs at most a line a second.
class Listener
{
public:
    Listener(Endpoint& endpoint, asio::io_context& io) : m_endpoint(endpoint), m_acceptor(io), m_retry(io) {}

    // Opens, binds (address reuse on) and listens. On failure returns false
    // with the reason in `*error`.
    bool open(const tcp::endpoint& where, std::string* error)
    {
        boost::system::error_code ec;
        m_acceptor.open(where.protocol(), ec);
        if (!ec)
            m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            m_acceptor.bind(where, ec);
        if (!ec)
            m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec && error)
            *error = ec.message();
        return !ec;
    }

    void acceptNext()
    {
        // A connection whose accept failed is kept for the next try.
        if (!m_next)
            m_next = m_endpoint.get_connection();
        if (!m_next) {
            failed("the connection could not be created");
            return;
        }
        m_acceptor.async_accept(m_next->get_raw_socket(), [this](const boost::system::error_code& ec) {
            if (ec == asio::error::operation_aborted)
                return;  // closed
            if (ec) {
                failed(ec.message());
                return;
            }
            Endpoint::connection_ptr accepted = std::move(m_next);
            m_next.reset();
            accepted->start();
            acceptNext();
        });
    }

private:
    void failed(const std::string& reason)
    {
        if (const std::optional<std::size_t> unlogged = m_throttle.failed(AcceptThrottle::Clock::now())) {
            std::cerr << "Cannot accept a WebSocket connection: " << reason << "; accepting again in "
                      << AcceptThrottle::kRetryDelay.count() << " ms" << AcceptThrottle::unloggedNote(*unlogged)
                      << std::endl;
        }
        m_retry.expires_after(AcceptThrottle::kRetryDelay);
        m_retry.async_wait([this](const boost::system::error_code& ec) {
            if (!ec)
                acceptNext();
        });
    }

    Endpoint& m_endpoint;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_retry;
    AcceptThrottle m_throttle;
    Endpoint::connection_ptr m_next;  // the connection the pending accept fills
};

void on_message(Endpoint* endpoint, websocketpp::connection_hdl handle, Endpoint::message_ptr message)
{
    // Text and binary frames alike: the payload is taken as text.
    handle_host_message(message->get_payload(), std::make_shared<WebSocketConnection>(endpoint, handle));
}

void on_close(Endpoint*, websocketpp::connection_hdl)
{
    handle_connection_closed();
}

// The Origin header of a handshake, when it has one (an empty one too).
std::optional<std::string> handshake_origin(const Endpoint::connection_type& connection)
{
    const websocketpp::http::parser::header_list& headers = connection.get_request().get_headers();
    const auto origin = headers.find("Origin");  // names compare without regard to case
    if (origin == headers.end())
        return std::nullopt;
    return origin->second;
}

}  // namespace

// One endpoint on one event loop, fed by a listener per loopback address.
struct WebSocketServer::Impl
{
    explicit Impl(const EngineClaim& engineClaim) : claim(engineClaim) {}

    // Connections admitted past their upgrade request, until they fail or
    // close. Event loop only.
    bool admit(const websocketpp::connection_hdl& handle)
    {
        websocketpp::lib::error_code ec;
        const Endpoint::connection_ptr connection = endpoint.get_con_from_hdl(handle, ec);
        if (!connection)
            return false;
        const std::optional<std::string> origin = handshake_origin(*connection);
        if (!claim.admits(origin)) {
            connection->set_status(websocketpp::http::status_code::forbidden);
            logRefusal(*origin);
            return false;
        }
        if (admitted.size() >= kMaxConnections) {
            connection->set_status(websocketpp::http::status_code::service_unavailable);
            return false;
        }
        admitted.insert(handle);
        return true;
    }

    // A page can retry at will: one line a second at most.
    void logRefusal(const std::string& origin)
    {
        if (const std::optional<std::size_t> unlogged = refusals.failed(AcceptThrottle::Clock::now())) {
            std::cerr << "WebSocket connection refused: origin " << log_quoted(origin)
                      << " is not the origin that claimed the engine"
                      << AcceptThrottle::unloggedNote(*unlogged, "refused") << std::endl;
        }
    }

    const EngineClaim& claim;
    AcceptThrottle refusals;  // paces the refusal lines
    asio::io_context io;
    Endpoint endpoint;
    std::set<websocketpp::connection_hdl, std::owner_less<websocketpp::connection_hdl>> admitted;
    std::vector<std::unique_ptr<Listener>> listeners;  // last: they hold connections of the endpoint
};

WebSocketServer::WebSocketServer(const EngineClaim& claim) : m_impl(std::make_unique<Impl>(claim))
{
    Endpoint& endpoint = m_impl->endpoint;
    Endpoint* self = &endpoint;
    Impl* impl = m_impl.get();
    endpoint.clear_access_channels(websocketpp::log::alevel::all);
    endpoint.set_error_channels(websocketpp::log::elevel::all ^ websocketpp::log::elevel::devel);
    endpoint.get_elog().set_ostream(&std::cerr);
    endpoint.init_asio(&m_impl->io);
    endpoint.set_message_handler([self](websocketpp::connection_hdl handle, Endpoint::message_ptr message) {
        on_message(self, std::move(handle), std::move(message));
    });
    // A connection refused on its upgrade request (403 for a foreign origin,
    // 503 beyond the limit) never opens, so closing it does not end the
    // engine: only the close of an admitted connection does.
    endpoint.set_validate_handler([impl](websocketpp::connection_hdl handle) { return impl->admit(handle); });
    endpoint.set_fail_handler([impl](websocketpp::connection_hdl handle) { impl->admitted.erase(handle); });
    endpoint.set_close_handler([self](websocketpp::connection_hdl handle) { on_close(self, std::move(handle)); });
}

WebSocketServer::~WebSocketServer() = default;

bool WebSocketServer::listen(int port, std::string* error)
{
    try {
        for (const std::string& address : service_addresses()) {
            auto listener = std::make_unique<Listener>(m_impl->endpoint, m_impl->io);
            std::string reason;
            const tcp::endpoint where(asio::ip::make_address(address), static_cast<unsigned short>(port));
            if (!listener->open(where, &reason)) {
                if (error)
                    *error = address + " port " + std::to_string(port) + ": " + reason;
                return false;
            }
            m_impl->listeners.push_back(std::move(listener));
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    for (const std::unique_ptr<Listener>& listener : m_impl->listeners)
        listener->acceptNext();
    return true;
}

void WebSocketServer::run()
{
    try {
        m_impl->io.run();
    } catch (const websocketpp::exception& e) {
        std::cout << "WebSocket exception: " << e.what() << std::endl;
    } catch (...) {
        std::cout << "Unknown exception" << std::endl;
    }
}
