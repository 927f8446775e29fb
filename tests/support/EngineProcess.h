#pragma once
// Starts the real tarnek-engine executable for a test, the way the host
// does, in a folder of its own, and takes it down again.
//
// Typical use:
//   tarnek_test::EngineProcess engine;                 // fresh HOME
//   std::optional<int> port = engine.waitReady();      // from the log's marker
//   tarnek_test::WebSocketClient client(*port);
//   client.sendText(R"({"module":"server","operation":"CloseServer"})");
//   EXPECT_EQ(engine.waitExit(), 0);
//
// Tests that start the engine use the fixed claim port and must be SERIAL.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

#include "support/Deadline.h"

namespace tarnek_test {

// The engine executable the tests were built with.
std::filesystem::path engine_executable();

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct EngineOptions
{
    enum class Home {
        Fresh,  // HOME = a new empty folder "home" in the run folder
        Unset,  // no HOME at all
        Given   // HOME = givenHome
    };
    Home home = Home::Fresh;
    std::filesystem::path givenHome;
    // Sets XDG_DOCUMENTS_DIR (otherwise it is removed from the environment).
    std::optional<std::filesystem::path> documentsDir;
    // Runs a copy of the executable (with the analysis worker and the data
    // folder) from "bin" in the run folder, so files beside the executable
    // (the fallback log) are the test's own.
    bool copyExecutable = false;
    // Where the engine is started from; the run folder when empty.
    std::filesystem::path workingDirectory;
    // Called with the run folder before the engine starts, e.g. to put
    // obstacles in its way.
    void (*prepare)(const std::filesystem::path& runFolder) = nullptr;
    // Sets the engine's open-file limit, soft and hard alike, so that a test
    // can run it out of file descriptors with a few hundred connections.
    std::optional<unsigned> openFileLimit;
};

// Held by every running test engine: the claim port is one per machine, so
// test programs of two checkouts (or two suites) take turns through a lock
// file, as the tests of one suite do through CTest's resource lock. Nested
// holders in one process share the lock.
class ClaimPortLock
{
public:
    ClaimPortLock();
    ~ClaimPortLock();
    ClaimPortLock(const ClaimPortLock&) = delete;
    ClaimPortLock& operator=(const ClaimPortLock&) = delete;
};

class EngineProcess
{
public:
    // Starts the engine. Throws std::runtime_error when it cannot be started.
    explicit EngineProcess(EngineOptions options = {});
    // Kills the engine if it still runs, reaps it, removes the run folder.
    ~EngineProcess();

    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The engine's resident memory in bytes (VmRSS), or nullopt when it has
    // ended.
    std::optional<std::size_t> residentBytes() const;
    // The most it has held resident so far (VmHWM), or nullopt when it has
    // ended.
    std::optional<std::size_t> peakResidentBytes() const;
    const std::filesystem::path& runFolder() const { return m_run.path(); }
    const std::filesystem::path& executable() const { return m_executable; }

    // "<Documents>/vorel-tarnek/localLog.txt" for the Documents folder the
    // options give (empty when they give none), and the fallback log beside
    // the executable.
    std::filesystem::path documentsLogPath() const;
    std::filesystem::path fallbackLogPath() const;
    // The first of the two that the options make the engine use.
    std::filesystem::path logPath() const;

    // The whole log as it stands (empty when there is none yet).
    std::string readLog() const;
    // What the engine wrote to its real standard output / error (before its
    // log was open, or when it could not open it).
    std::string readStdout() const;
    std::string readStderr() const;

    // Waits until the log holds the ready marker and returns the announced
    // port; nullopt when the process ends first or `timeout` passes.
    std::optional<int> waitReady(std::chrono::milliseconds timeout = kDeadline);

    // Waits until the log contains `text`; false when `timeout` passes or the
    // engine ends without it.
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = kDeadline);

    // True while the process has not ended.
    bool running();

    // Waits for the process to end and returns its exit status (128 + the
    // signal number when a signal ended it). When it has not ended within
    // `timeout` it is killed and nullopt is returned.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = kDeadline);

private:
    bool reap(bool block);
    // A size field ("VmRSS:", ...) of the process's status, in bytes.
    std::optional<std::size_t> statusBytes(const std::string& field) const;

    ClaimPortLock m_claimPortLock;  // first: taken before, given back after everything else
    EngineOptions m_options;
    TempFolder m_run;
    std::filesystem::path m_executable;
    std::filesystem::path m_home;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// The port in the first ready marker of `log`, if there is a complete one.
std::optional<int> ready_port(const std::string& log);

// True when a TCP socket binds at `port` on 127.0.0.1 (and on ::1 where the
// machine has IPv6) without address reuse, as the engine's port search asks.
bool port_is_free(int port);

}  // namespace tarnek_test
