/*
 * Runs the engine under test as a child process and watches it from outside. The constructor lays
 * out a temporary run folder, optionally with a copy of the engine, its worker and data, builds
 * the child's environment, working directory and output files, then forks and execs. Readiness,
 * log lines and memory are observed by polling the log file and /proc, and the exit is collected
 * through reap, which caches the status. Beside it sit a temporary folder, a lock that serialises
 * port claiming across test processes, and a check that a loopback port is free on IPv4 and IPv6.
 */
#include "support/EngineProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace tarnek_test {

using Clock = std::chrono::steady_clock;

fs::path engine_executable()
{
    // The engine path is fixed at build time through TARNEK_ENGINE_PATH.
    return TARNEK_ENGINE_PATH;
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "tarnek-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the created folder's name is read back from
    // pattern.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Removal errors are swallowed, since a destructor must not throw.
    fs::remove_all(m_path, ignored);
}

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that is missing or cannot be opened reads as empty text.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

namespace {

// Guards the holder count and descriptor below, shared by all ClaimPortLock objects in the
// process.
std::mutex claim_port_mutex;
int claim_port_holders = 0;
int claim_port_fd = -1;

}  // namespace

ClaimPortLock::ClaimPortLock()
{
    std::lock_guard<std::mutex> lock(claim_port_mutex);
    // Only the first holder in the process takes the file lock; nested holders just count.
    if (claim_port_holders++ > 0)
        return;
    const fs::path file = fs::temp_directory_path() / "tarnek-claim-port.lock";
    claim_port_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // LOCK_EX blocks until no other process holds the lock; if the file could not be opened,
    // holders go on counting without a lock.
    if (claim_port_fd >= 0)
        ::flock(claim_port_fd, LOCK_EX);
}

ClaimPortLock::~ClaimPortLock()
{
    std::lock_guard<std::mutex> lock(claim_port_mutex);
    // Only the last holder lets go, and only if a descriptor was opened.
    if (--claim_port_holders > 0 || claim_port_fd < 0)
        return;
    ::close(claim_port_fd);  // gives the lock back
    claim_port_fd = -1;
}

EngineProcess::EngineProcess(EngineOptions options) : m_options(std::move(options))
{
    const fs::path run = m_run.path();
    m_executable = engine_executable();
    // A copied engine lives in run/bin, so the fallback log beside it stays inside the run folder.
    if (m_options.copyExecutable) {
        fs::create_directories(run / "bin");
        fs::copy_file(m_executable, run / "bin" / m_executable.filename());
        // The engine runs its analyses in the worker beside it.
        const fs::path worker = m_executable.parent_path() / "tarnek-analysis-worker";
        if (fs::exists(worker))
            fs::copy_file(worker, run / "bin" / worker.filename());
        const fs::path data = m_executable.parent_path() / "data";
        if (fs::is_directory(data))
            fs::copy(data, run / "bin" / "data", fs::copy_options::recursive);
        m_executable = run / "bin" / m_executable.filename();
    }
    // With Home::Unset the child gets no HOME at all, since the inherited one is dropped below.
    if (m_options.home == EngineOptions::Home::Fresh) {
        m_home = run / "home";
        fs::create_directories(m_home);
    } else if (m_options.home == EngineOptions::Home::Given) {
        m_home = m_options.givenHome;
    }
    // prepare sees the run folder before the engine starts, so it can place files there.
    if (m_options.prepare)
        m_options.prepare(run);

    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> environment;
    // The inherited HOME and XDG_DOCUMENTS_DIR are dropped, so only the options decide them.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_DOCUMENTS_DIR=", 0) == 0)
            continue;
        environment.push_back(text);
    }
    if (m_options.home != EngineOptions::Home::Unset)
        environment.push_back("HOME=" + m_home.string());
    if (m_options.documentsDir)
        environment.push_back("XDG_DOCUMENTS_DIR=" + m_options.documentsDir->string());
    // envp points into the strings of environment, which must stay in scope until execve.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = m_executable.string();
    char* argv[] = {program.data(), nullptr};
    const std::string workingDirectory =
        (m_options.workingDirectory.empty() ? run : m_options.workingDirectory).string();
    // O_CLOEXEC keeps these from leaking into other children; the copies dup2 makes onto standard
    // output and error lack the flag and survive execve.
    const int out = ::open((run / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((run / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0)
        throw std::runtime_error("cannot create the engine's output files");

    std::optional<rlimit> fileLimit;
    if (m_options.openFileLimit)
        fileLimit = rlimit{*m_options.openFileLimit, *m_options.openFileLimit};

    m_pid = ::fork();
    if (m_pid == 0) {
        // Distinct exit codes tell which step failed in the child: 126 for chdir, 125 for
        // setrlimit, 127 for execve.
        if (::chdir(workingDirectory.c_str()) != 0)
            ::_exit(126);
        if (fileLimit && ::setrlimit(RLIMIT_NOFILE, &*fileLimit) != 0)
            ::_exit(125);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::close_range(3, ~0U, 0);  // nothing of the test process leaks into the engine
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    // The output files are already closed, so a failed fork leaves neither open.
    if (m_pid < 0)
        throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
}

EngineProcess::~EngineProcess()
{
    // A process still unreaped at destruction is killed and waited for, so no zombie is left.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        reap(true);
    }
}

fs::path EngineProcess::documentsLogPath() const
{
    fs::path documents;
    // An explicit documents folder wins over the home folder; with neither the path is empty and
    // logPath falls back.
    if (m_options.documentsDir) {
        documents = *m_options.documentsDir;
    } else if (m_options.home != EngineOptions::Home::Unset) {
        documents = m_home / "Documents";
    } else {
        return {};
    }
    // With a fresh home this is run/home/Documents/vorel-tarnek/localLog.txt.
    return documents / "vorel-tarnek" / "localLog.txt";
}

fs::path EngineProcess::fallbackLogPath() const
{
    // Beside the executable, which is the copy in run/bin when copyExecutable is set.
    return m_executable.parent_path() / "localLog_fallback.txt";
}

fs::path EngineProcess::logPath() const
{
    const fs::path documents = documentsLogPath();
    return documents.empty() ? fallbackLogPath() : documents;
}

std::string EngineProcess::readLog() const
{
    return read_file(logPath());
}

std::string EngineProcess::readStdout() const
{
    return read_file(m_run.path() / "stdout.txt");
}

std::string EngineProcess::readStderr() const
{
    return read_file(m_run.path() / "stderr.txt");
}

std::optional<std::size_t> EngineProcess::residentBytes() const
{
    return statusBytes("VmRSS:");
}

std::optional<std::size_t> EngineProcess::peakResidentBytes() const
{
    return statusBytes("VmHWM:");
}

std::optional<std::size_t> EngineProcess::statusBytes(const std::string& field) const
{
    // Once the child is reaped its /proc entry is gone, so this returns nullopt.
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // stoull skips the spaces after the field name and stops at " kB": "VmRSS:   1234 kB"
        // gives 1234 × 1024 = 1263616 bytes.
        if (line.rfind(field, 0) == 0)
            return static_cast<std::size_t>(std::stoull(line.substr(field.size()))) * 1024;  // "VmRSS:   1234 kB"
    }
    return std::nullopt;
}

std::optional<int> ready_port(const std::string& log)
{
    // The port number follows this block and ends with a newline.
    static const std::string marker = "-----QV_TARNEK:1.12.1-----\nSTATE:READY\nPORT:";
    const std::size_t at = log.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t digits = at + marker.size();
    const std::size_t end = log.find('\n', digits);
    // No newline yet means the line may still be half written; an empty number fails too.
    if (end == std::string::npos || end == digits)
        return std::nullopt;
    int port = 0;
    for (std::size_t i = digits; i < end; ++i) {
        if (log[i] < '0' || log[i] > '9')
            return std::nullopt;
        // "PORT:8123\n" yields 8123 digit by digit; any non-digit before the newline gives
        // nullopt.
        port = port * 10 + (log[i] - '0');
    }
    return port;
}

std::optional<int> EngineProcess::waitReady(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // The whole log is reread on each poll, every 10 ms.
        if (std::optional<int> port = ready_port(readLog()))
            return port;
        // An engine that has exited will never get ready, so the deadline is not waited out.
        if (!running() || Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool EngineProcess::waitForLog(const std::string& text, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Read before looking at the process: an engine that wrote the text
        // and ended has it in the log.
        const bool ended = !running();
        if (readLog().find(text) != std::string::npos)
            return true;
        // Once the engine had ended, the log read above was complete, so a miss is final.
        if (ended || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool EngineProcess::reap(bool block)
{
    // waitpid collects a child only once, so the first status found is kept and reported
    // afterwards.
    if (m_status)
        return true;
    int status = 0;
    pid_t done;
    do {
        // Retried when a signal interrupts the wait.
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG a child still running gives 0, so this reports false.
    if (done != m_pid)
        return false;
    // A child ended by a signal gets 128 plus its number, as shells report it: SIGKILL gives 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool EngineProcess::running()
{
    // Reaps the child as a side effect once it has ended.
    return m_pid > 0 && !reap(false);
}

std::optional<int> EngineProcess::waitExit(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!reap(false)) {
        if (Clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            // The status is collected, but nullopt tells the caller the engine had to be killed.
            reap(true);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

namespace {

bool binds(int family, int port)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only a missing IPv6 socket counts as free; failing to create an IPv4 socket reports the port
    // as taken.
    if (fd < 0)
        return family == AF_INET6;  // no IPv6 on this machine: nothing to check there
    int result;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<unsigned short>(port));
        address.sin6_addr = in6addr_loopback;
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // A machine without the IPv6 loopback address cannot have the port in use there.
        if (result != 0 && errno == EADDRNOTAVAIL)
            result = 0;  // no ::1 here
    }
    ::close(fd);
    return result == 0;
}

}  // namespace

bool port_is_free(int port)
{
    // Free only if both loopback addresses can bind it.
    return binds(AF_INET, port) && binds(AF_INET6, port);
}

}  // namespace tarnek_test
