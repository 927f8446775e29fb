#include "server/WebSocketServer.h"

#include <functional>
#include <iostream>
#include <vector>

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include "server/MessageFrontEnd.h"
#include "server/ServicePort.h"

namespace {

// The configuration with real locks: result pumps send from their own
// threads while the event loop runs.
using Endpoint = websocketpp::server<websocketpp::config::asio>;

class WebSocketConnection : public HostConnection
{
public:
    WebSocketConnection(Endpoint* endpoint, websocketpp::connection_hdl handle)
        : m_endpoint(endpoint), m_handle(std::move(handle))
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
            auto frame = websocketpp::lib::make_shared<websocketpp::config::asio::message_type>(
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

    void stopServer() override { m_endpoint->get_io_service().stop(); }

private:
    // The endpoints live until the process ends, so this never dangles.
    Endpoint* m_endpoint;
    websocketpp::connection_hdl m_handle;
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

}  // namespace

// One endpoint per loopback address, all on one event loop: the library
// listens on one address per endpoint.
struct WebSocketServer::Impl
{
    boost::asio::io_service io;
    std::vector<std::unique_ptr<Endpoint>> endpoints;
};

WebSocketServer::WebSocketServer() : m_impl(std::make_unique<Impl>()) {}

WebSocketServer::~WebSocketServer() = default;

bool WebSocketServer::listen(int port, std::string* error)
{
    try {
        for (const std::string& address : service_addresses()) {
            auto endpoint = std::make_unique<Endpoint>();
            Endpoint* self = endpoint.get();
            endpoint->clear_access_channels(websocketpp::log::alevel::all);
            endpoint->set_error_channels(websocketpp::log::elevel::all ^ websocketpp::log::elevel::devel);
            endpoint->get_elog().set_ostream(&std::cerr);
            endpoint->init_asio(&m_impl->io);
            endpoint->set_reuse_addr(true);
            endpoint->set_message_handler([self](websocketpp::connection_hdl handle, Endpoint::message_ptr message) {
                on_message(self, std::move(handle), std::move(message));
            });
            endpoint->set_close_handler(
                [self](websocketpp::connection_hdl handle) { on_close(self, std::move(handle)); });

            websocketpp::lib::error_code ec;
            const boost::asio::ip::tcp::endpoint where(boost::asio::ip::make_address(address),
                                                       static_cast<unsigned short>(port));
            endpoint->listen(where, ec);
            if (!ec)
                endpoint->start_accept(ec);
            if (ec) {
                if (error)
                    *error = address + " port " + std::to_string(port) + ": " + ec.message();
                return false;
            }
            m_impl->endpoints.push_back(std::move(endpoint));
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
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
