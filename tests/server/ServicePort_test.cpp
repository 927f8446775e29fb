/*
 * Tests the service-port helpers: the ready marker text, the loopback-only address list,
 * is_port_available and find_service_port. PortHolder binds real loopback sockets to make chosen
 * ports busy. free_run first finds ports that are free at that moment, so the tests pick ports
 * that nothing else is using.
 */
#include "server/ServicePort.h"

#include <gtest/gtest.h>

#include "support/EngineProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Holds a port on one address for the lifetime of the object.
class PortHolder
{
public:
    // Binds the port on the loopback address of the given family. Listening is optional, so a test
    // can show that a merely bound socket already makes the port taken.
    PortHolder(int family, int port, bool listen)
    {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        // Set per family so that bind gets the size of the matching address struct.
        socklen_t length;
        if (family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<unsigned short>(port));
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *v4;
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<unsigned short>(port));
            v6->sin6_addr = in6addr_loopback;
            length = sizeof *v6;
        }
        // bound_ stays false when bind fails, for example when the port is already in use.
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
        if (bound_ && listen)
            ::listen(fd_, 4);
    }
    ~PortHolder() { ::close(fd_); }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

// A run of `count` ports in the service range that are all free now.
int free_run(int count)
{
    // Steps by count so runs never overlap: with count 4 it tries 62000 to 62003, then 62004 to
    // 62007, and so on. It returns 0 when no run is free, which callers assert against.
    for (int first = 62000; first + count < 65000; first += count) {
        bool all = true;
        for (int p = first; p < first + count && all; ++p)
            all = is_port_available(p);
        if (all)
            return first;
    }
    return 0;
}

TEST(Server, ReadyMarkerText)
{
    EXPECT_EQ(ready_marker(51115), "-----QV_TARNEK:1.12.1-----\nSTATE:READY\nPORT:51115\n");
    // The marker must parse back to the same port, here at the top of the range.
    EXPECT_EQ(tarnek_test::ready_port(ready_marker(65535)), 65535);
}

TEST(Server, ServiceAddressesAreLoopbackOnly)
{
    const auto& addresses = service_addresses();
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses[0], "127.0.0.1");
    for (const auto& a : addresses)
        EXPECT_TRUE(a == "127.0.0.1" || a == "::1") << a;
}

TEST(Server, PortTakenOnEitherLoopbackAddressIsNotAvailable)
{
    const int port = free_run(1);
    ASSERT_NE(port, 0);
    EXPECT_TRUE(is_port_available(port));
    {
        PortHolder v4(AF_INET, port, false);  // bound, not even listening
        ASSERT_TRUE(v4.bound());
        EXPECT_FALSE(is_port_available(port));
    }
    // The IPv6 check runs only when a second service address exists.
    if (service_addresses().size() > 1) {
        PortHolder v6(AF_INET6, port, true);
        ASSERT_TRUE(v6.bound());
        EXPECT_FALSE(is_port_available(port));
    }
    // Checked twice to show that probing a port does not leave it bound.
    EXPECT_TRUE(is_port_available(port));  // the probe itself leaves nothing behind
    EXPECT_TRUE(is_port_available(port));
}

TEST(Server, OutOfRangePortsAreNeverAvailable)
{
    for (int port : {-1, 0, 65536, 70000})
        EXPECT_FALSE(is_port_available(port)) << port;
}

TEST(Server, SearchSkipsBusyPortsAndGivesUpAtTheEnd)
{
    const int first = free_run(4);
    ASSERT_NE(first, 0);
    PortHolder a(AF_INET, first, true), b(AF_INET, first + 1, true);
    // The first two ports are held, so the search over the inclusive range returns first + 2.
    EXPECT_EQ(find_service_port(first, first + 3), first + 2);
    PortHolder c(AF_INET, first + 2, false), d(AF_INET, first + 3, false);
    EXPECT_EQ(find_service_port(first, first + 3), std::nullopt);
    // A start above the end is an empty range and finds nothing.
    EXPECT_EQ(find_service_port(first + 3, first + 2), std::nullopt);  // empty range
}

}  // namespace
