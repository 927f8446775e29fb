// Start-up of the engine process: where its log goes, what it announces and
// on which addresses it can be reached.

#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/Eventually.h"
#include "common/TestNames.h"
#include "support/EngineProcess.h"
#include "support/TcpConnection.h"
#include "support/WebSocketClient.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tarnek_test::EngineOptions;
using tarnek_test::EngineProcess;
using tarnek_test::WebSocketClient;

std::string marker(int port)
{
    return "-----QV_TARNEK:1.12.1-----\nSTATE:READY\nPORT:" + std::to_string(port) + "\n";
}

// Ends a ready engine the regular way and checks it went.
void close_engine(EngineProcess& engine, int port)
{
    WebSocketClient client(static_cast<unsigned short>(port));
    client.sendText(R"({"module":"server","operation":"CloseServer"})");
    // Status 0 is the regular end after the close request; any other exit status fails the calling
    // test.
    EXPECT_EQ(engine.waitExit(), 0);
}

// With default options the log lands under the run folder's home/Documents folder and holds only
// the ready marker, while stdout and stderr stay empty.
TEST(EngineStartup, LogInDocumentsBeginsWithTheMarker)
{
    EngineProcess engine;
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port) << engine.readStderr();
    EXPECT_TRUE(fs::is_regular_file(engine.runFolder() / "home" / "Documents" / "vorel-tarnek" / "localLog.txt"));
    EXPECT_EQ(engine.readLog(), marker(*port));
    // Announced ports start at 51115; a lower one fails here.
    EXPECT_GE(*port, 51115);
    EXPECT_EQ(engine.readStdout(), "");
    EXPECT_EQ(engine.readStderr(), "");
    close_engine(engine, *port);
}

// A log left by an earlier run must be replaced, not appended to: its line may not appear anywhere
// in the new log.
TEST(EngineStartup, EveryStartBeginsANewLog)
{
    tarnek_test::TempFolder home;
    fs::create_directories(home.path() / "Documents" / "vorel-tarnek");
    std::ofstream(home.path() / "Documents" / "vorel-tarnek" / "localLog.txt") << "line of an earlier run\n";
    EngineOptions options;
    options.home = EngineOptions::Home::Given;
    options.givenHome = home.path();
    EngineProcess engine(options);
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port);
    EXPECT_EQ(engine.readLog().find("earlier run"), std::string::npos);
    close_engine(engine, *port);
}

// A given documents folder takes the log, and no Documents folder appears under the run folder's
// home.
TEST(EngineStartup, XdgDocumentsFolderIsUsed)
{
    tarnek_test::TempFolder documents;
    EngineOptions options;
    options.documentsDir = documents.path() / "Dokumente";  // created when missing
    EngineProcess engine(options);
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port);
    EXPECT_EQ(engine.logPath(), documents.path() / "Dokumente" / "vorel-tarnek" / "localLog.txt");
    EXPECT_FALSE(fs::exists(engine.runFolder() / "home" / "Documents"));
    close_engine(engine, *port);
}

// One way of starting the engine without a usable home folder, named for test output.
struct FallbackCase
{
    const char* name;
    EngineOptions::Home home;
    bool homeIsAFile;  // HOME names a plain file
};

// Lets googletest show a case by its name in test names and failure messages instead of its raw
// bytes.
void PrintTo(const FallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

class FallbackLog : public ::testing::TestWithParam<FallbackCase>
{
};

// In each case the fallback log goes beside the copied executable; the working directory is moved
// to an unrelated temp folder so the two places can be told apart.
TEST_P(FallbackLog, GoesBesideTheExecutableWhateverTheWorkingDirectory)
{
    EngineOptions options;
    options.home = GetParam().home;
    options.copyExecutable = true;
    tarnek_test::TempFolder elsewhere;
    options.workingDirectory = elsewhere.path();
    // A path that does not exist and the engine's own executable file serve as a missing home and
    // a home that is a plain file.
    if (options.home == EngineOptions::Home::Given) {
        options.givenHome = GetParam().homeIsAFile ? tarnek_test::engine_executable() : "/nonexistent-tarnek-home";
    }
    EngineProcess engine(options);

    const fs::path fallback = engine.executable().parent_path() / "localLog_fallback.txt";
    std::optional<int> port;
    // Polls the fallback file until it holds a ready marker or the engine has exited, so an engine
    // that dies early ends the wait with no port.
    eventually([&] {
        std::ifstream in(fallback);
        port =
            tarnek_test::ready_port(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        return port || !engine.running();
    });
    // If the engine exited before writing the marker, port stays empty and stderr shows why.
    ASSERT_TRUE(port) << engine.readStderr();
    EXPECT_FALSE(fs::exists(elsewhere.path() / "localLog_fallback.txt"));
    close_engine(engine, *port);
}

INSTANTIATE_TEST_SUITE_P(EngineStartup, FallbackLog,
                         ::testing::Values(FallbackCase{"NoHome", EngineOptions::Home::Unset, false},
                                           FallbackCase{"HomeMissing", EngineOptions::Home::Given, false},
                                           FallbackCase{"HomeIsAFile", EngineOptions::Home::Given, true}),
                         tarnek_test::named_by(&FallbackCase::name));

void remove_device_models(const fs::path& run)
{
    // Deletes the whole models folder of the copy, so the model file the engine looks for is
    // absent.
    fs::remove_all(run / "bin" / "data" / "models");
}

// Device models are optional: without the file only the built-in models
// exist, the log says so once, and the engine serves as usual.
TEST(EngineStartup, MissingDeviceModelFileIsLoggedAndTheEngineServes)
{
    EngineOptions options;
    options.copyExecutable = true;
    options.prepare = remove_device_models;
    EngineProcess engine(options);
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port) << engine.readStderr();
    const std::string log = engine.readLog();
    // The engine logs the full path it tried, data/models/data beside the executable, on one line
    // ending in a newline.
    const std::string expected =
        "Failed to load file: " + (engine.executable().parent_path() / "data" / "models" / "data").string() + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    close_engine(engine, *port);
}

void block_fallback_log(const fs::path& run)
{
    // A directory created where the log file should be makes opening the log for writing fail.
    fs::create_directories(run / "bin" / "localLog_fallback.txt");
}
void block_documents_log(const fs::path& run)
{
    fs::create_directories(run / "home" / "Documents" / "vorel-tarnek" / "localLog.txt");
}

// Without HOME the fallback log is tried and the message quotes its bare file name; with the
// default home it quotes the full documents log path; both end with status 1.
TEST(EngineStartup, LogThatCannotBeOpenedEndsWithStatusOne)
{
    {
        EngineOptions options;
        options.home = EngineOptions::Home::Unset;
        options.copyExecutable = true;
        options.prepare = block_fallback_log;
        EngineProcess engine(options);
        EXPECT_EQ(engine.waitExit(), 1);
        EXPECT_EQ(engine.readStderr(), "Failed to open log file: \"localLog_fallback.txt\"\n");
        EXPECT_EQ(engine.readStdout(), "");
    }
    {
        EngineOptions options;
        options.prepare = block_documents_log;
        EngineProcess engine(options);
        EXPECT_EQ(engine.waitExit(), 1);
        EXPECT_EQ(engine.readStderr(), "Failed to open log file: \"" + engine.documentsLogPath().string() + "\"\n");
    }
}

// Holds a port on one loopback address, listening.
class Occupier
{
public:
    // Binds only to the loopback address of the given family; SO_REUSEADDR lets the bind succeed
    // on a port still in TIME_WAIT.
    Occupier(int family, int port)
    {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Any family other than AF_INET is treated as IPv6.
        if (family == AF_INET) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<unsigned short>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        } else {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<unsigned short>(port));
            a.sin6_addr = in6addr_loopback;
            ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        }
        // ok_ is true only when both bind and listen succeeded; a failed socket call leaves fd_ at
        // -1, so the bind fails too.
        ok_ = ok_ && ::listen(fd_, 4) == 0;
    }
    // The port is freed when the occupier leaves scope, after that attempt's engine has been
    // closed.
    ~Occupier() { ::close(fd_); }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

// Binds to port 0 on ::1; a host without IPv6 loopback fails at socket or bind and the test skips.
bool has_ipv6_loopback()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class BusyPort : public ::testing::TestWithParam<int>
{
};

// Occupies the first free port from 51115 on one loopback family and expects the engine to
// announce the next free port after it; e.g. 51115 left busy by an earlier run makes busy 51116,
// and a free 51117 becomes the expected port.
TEST_P(BusyPort, MarkerAnnouncesTheNextFreePort)
{
    const int family = GetParam();
    if (family == AF_INET6 && !has_ipv6_loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    // Engines of earlier tests leave their ports in TIME_WAIT for a minute;
    // one that frees up between our look and the engine's moves the
    // engine's choice. Such a run proves nothing either way and is set up
    // again; a wrong choice shows in every run.
    std::string runs;
    // Up to five attempts; the first match returns, and each mismatch is recorded for the final
    // failure message.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int busy = 51115;
        while (!tarnek_test::port_is_free(busy))
            ++busy;
        Occupier occupier(family, busy);
        ASSERT_TRUE(occupier.ok());
        int expected = busy + 1;
        while (!tarnek_test::port_is_free(expected))
            ++expected;

        EngineProcess engine;
        const std::optional<int> port = engine.waitReady();
        ASSERT_TRUE(port);
        // The engine is closed before the comparison, so a mismatch does not leave it running into
        // the next attempt.
        close_engine(engine, *port);
        if (*port == expected)
            return;
        runs += " busy " + std::to_string(busy) + ", expected " + std::to_string(expected) + ", announced "
                + std::to_string(*port) + ";";
    }
    ADD_FAILURE() << "the engine never announced the next free port:" << runs;
}

INSTANTIATE_TEST_SUITE_P(EngineStartup, BusyPort, ::testing::Values(AF_INET, AF_INET6),
                         tarnek_test::named_by([](int family) { return family == AF_INET ? "IPv4" : "IPv6"; }));

TEST(EngineStartup, ServesBothLoopbackAddresses)
{
    EngineProcess engine;
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port);
    const unsigned short p = static_cast<unsigned short>(*port);
    WebSocketClient v4(p, "127.0.0.1");
    v4.sendText("{}");
    EXPECT_TRUE(v4.receiveText().has_value());
    if (has_ipv6_loopback()) {
        WebSocketClient v6(p, "::1");
        v6.sendText("{}");
        EXPECT_TRUE(v6.receiveText().has_value());
    }
}

// Tries the announced port and kClaimPort on every non-loopback address of the host and expects
// each connection to fail, then checks the engine is still running.
TEST(EngineStartup, NothingListensBeyondLoopback)
{
    EngineProcess engine;
    const std::optional<int> port = engine.waitReady();
    ASSERT_TRUE(port);
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    int checked = 0;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET) {
            const auto* a = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
            // Any address whose top byte in host order is 127 is loopback and is skipped.
            if ((ntohl(a->sin_addr.s_addr) >> 24) == 127)
                continue;
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        } else if (family == AF_INET6) {
            const auto* a = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
            // Link-local IPv6 addresses are skipped along with ::1.
            if (IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) || IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr))
                continue;
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        for (int p : {*port, static_cast<int>(tarnek_test::kClaimPort)}) {
            // A runtime_error from TcpConnection within the 2 s limit is taken as nothing
            // listening on that address and port.
            EXPECT_THROW(tarnek_test::TcpConnection(text, static_cast<unsigned short>(p), 2s), std::runtime_error)
                << text << " port " << p;
        }
        ++checked;
    }
    ::freeifaddrs(list);
    // With no address besides loopback nothing was checked, so the test skips.
    if (checked == 0)
        GTEST_SKIP() << "this machine has no address besides loopback";
    EXPECT_TRUE(engine.running());
}

}  // namespace
