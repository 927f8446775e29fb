/*
 * Picks the WebSocket port by trial binds: a port counts as free only when a throwaway socket
 * binds on every loopback address, and the first free port of a range wins.
 */
#include "server/ServicePort.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

bool binds(asio::io_context& io, const tcp::endpoint& where)
{
    boost::system::error_code ec;
    tcp::socket socket(io);
    socket.open(where.protocol(), ec);
    if (!ec)
        socket.bind(where, ec);
    boost::system::error_code ignored;
    socket.close(ignored);
    // Reports the open or bind error; a failed close is ignored so it cannot turn a good bind into
    // a failure.
    return !ec;
}

}  // namespace

const std::vector<std::string>& service_addresses()
{
    // Probed once, on first call; every later call returns this same list.
    static const std::vector<std::string> addresses = [] {
        std::vector<std::string> list{"127.0.0.1"};
        asio::io_context io;
        // Port 0: any free port, so this only asks whether ::1 exists at all.
        if (binds(io, tcp::endpoint(asio::ip::address_v6::loopback(), 0)))
            list.push_back("::1");
        return list;
    }();
    return addresses;
}

bool is_port_available(int port)
{
    if (port <= 0 || port > 65535)
        return false;
    asio::io_context io;
    for (const std::string& address : service_addresses()) {
        boost::system::error_code ec;
        const auto ip = asio::ip::make_address(address, ec);
        if (ec || !binds(io, tcp::endpoint(ip, static_cast<unsigned short>(port))))
            return false;
    }
    return true;
}

std::optional<int> find_service_port(int first, int last)
{
    for (int port = first; port <= last; ++port) {
        if (is_port_available(port))
            return port;
    }
    return std::nullopt;
}

std::string ready_marker(int port)
{
    return "-----QV_TARNEK:1.12.1-----\nSTATE:READY\nPORT:" + std::to_string(port) + "\n";
}
