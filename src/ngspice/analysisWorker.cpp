/*
 * Runs each analysis in a child process reached through two non-blocking pipes. The encoded
 * request goes in on one pipe, and framed console lines, messages, points and a final Done frame
 * come back on the other. One spare child is kept in spare_worker under spare_mutex. run_in_worker
 * takes it, or spawns one, and exchanges with it until Done, the deadline, the pipe's end or a bad
 * frame. It then kills or reaps the child and starts the next spare, so no child serves a second
 * run. running_worker publishes the busy child's pid, so end_worker_run can kill its group from
 * another thread.
 */
#include "ngspice/analysisWorker.h"

#include "ngspice/analysisRequest.h"
#include "ngspice/replyWriter.h"
#include "ngspice/workerProtocol.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace {

// The longest frame the engine takes from a worker (console lines echo
// netlist lines, which the netlist limit bounds).
constexpr std::size_t max_worker_frame = 64u << 20;

// How long a worker that closed its pipe gets to finish exiting before it is
// killed.
constexpr std::chrono::milliseconds exit_grace{200};

struct Worker
{
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
};

std::mutex spare_mutex;
std::optional<Worker> spare_worker;  // guarded by spare_mutex

// The worker running a request (0: none), for end_worker_run().
std::atomic<pid_t> running_worker{0};

// Moves a descriptor out of the range the worker's standard ones take, so
// the spawn's renumbering never meets it.
int away_from_low_numbers(int fd)
{
    // Descriptors 0 to 9 are replaced by the lowest free one from 10 up, with close-on-exec set. A
    // failed move returns -1 after the original is already closed.
    if (fd < 0 || fd >= 10)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

bool make_pipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // Without the move, a pipe end could carry a target number of the file actions: if reply[1]
    // were worker_request_fd, the first dup2 would replace it before its own dup2 ran.
    ends[0] = away_from_low_numbers(ends[0]);
    ends[1] = away_from_low_numbers(ends[1]);
    return ends[0] >= 0 && ends[1] >= 0;
}

void close_fd(int& fd)
{
    // Setting -1 makes a second call do nothing instead of closing a number that may have been
    // reused.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void close_pipes(Worker& worker)
{
    close_fd(worker.toWorker);
    close_fd(worker.fromWorker);
}

// Kills the worker's process group and collects its exit status.
int kill_and_reap(Worker& worker)
{
    int status = 0;
    // kill(-pid) reaches the whole process group, which exists because spawn_worker makes each
    // worker lead a group of its own.
    if (worker.pid > 0) {
        ::kill(-worker.pid, SIGKILL);
        // The wait is retried only on EINTR; any other failure leaves status 0 as the result.
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    worker.pid = -1;
    close_pipes(worker);
    return status;
}

// The exit status of a worker that closed its pipe: given a moment to end
// by itself, else killed.
int reap_ended(Worker& worker)
{
    // Polls every millisecond for up to exit_grace (200 ms). A waitpid error other than EINTR ends
    // the wait early and falls through to the kill.
    const auto deadline = std::chrono::steady_clock::now() + exit_grace;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(worker.pid, &status, WNOHANG);
        if (done == worker.pid) {
            worker.pid = -1;
            close_pipes(worker);
            return status;
        }
        if (done < 0 && errno != EINTR)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kill_and_reap(worker);
}

bool alive(const Worker& worker)
{
    int status = 0;
    // waitpid returns 0 while the child runs. A child that has already exited is collected by this
    // very call, so its status is not kept.
    return worker.pid > 0 && ::waitpid(worker.pid, &status, WNOHANG) == 0;
}

std::string describe_end(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// Starts a worker: its own process group, the request pipe as its standard
// input, the reply pipe as descriptor 3, nothing else of this process's
// descriptors (sockets, the log), standard output and error discarded (all
// it reports comes through the pipe).
std::optional<Worker> spawn_worker(std::string& error)
{
    // A worker that has gone must not take the engine with it on the next
    // write to its pipe.
    static std::once_flag ignorePipeSignal;
    // With SIGPIPE ignored, a write to a pipe whose reader is gone fails with EPIPE, and exchange
    // answers that by closing its end.
    std::call_once(ignorePipeSignal, [] { ::signal(SIGPIPE, SIG_IGN); });

    const std::filesystem::path executable = platform::executable_path().parent_path() / analysis_worker_file;
    int request[2];
    int reply[2];
    if (!make_pipe(request)) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!make_pipe(reply)) {
        error = std::strerror(errno);
        ::close(request[0]);
        ::close(request[1]);
        return std::nullopt;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: standard input comes from the request pipe, standard output and error go
    // to /dev/null, the reply pipe goes to worker_reply_fd, and then every descriptor above it is
    // closed.
    posix_spawn_file_actions_adddup2(&actions, request[0], worker_request_fd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reply[1], worker_reply_fd);
    posix_spawn_file_actions_addclosefrom_np(&actions, worker_reply_fd + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Dispositions are reset to default and the mask is emptied, so the ignored SIGPIPE and this
    // thread's blocked signals do not carry into the worker. Group 0 makes the worker lead a new
    // group, so kill(-pid) also reaches processes it starts. The flags below are what make these
    // settings take effect.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const std::string path = executable.string();
    const std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    Worker worker;
    const int result = ::posix_spawn(&worker.pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(request[0]);
    ::close(reply[1]);
    if (result != 0) {
        error = path + ": " + std::strerror(result);
        ::close(request[1]);
        ::close(reply[0]);
        return std::nullopt;
    }
    worker.toWorker = request[1];
    worker.fromWorker = reply[0];
    ::fcntl(worker.toWorker, F_SETFL, O_NONBLOCK);
    ::fcntl(worker.fromWorker, F_SETFL, O_NONBLOCK);
    return worker;
}

void start_spare()
{
    // The spawn happens with spare_mutex held, so a take_worker call on another thread waits for
    // it to finish.
    std::lock_guard<std::mutex> guard(spare_mutex);
    if (spare_worker && alive(*spare_worker))
        return;
    if (spare_worker)
        kill_and_reap(*spare_worker);
    std::string error;
    spare_worker = spawn_worker(error);
    if (!spare_worker)
        std::cerr << "The analysis worker could not be started: " << error << std::endl;
}

// The ready worker, or a new one when it has gone (or never started).
std::optional<Worker> take_worker(std::string& error)
{
    {
        std::lock_guard<std::mutex> guard(spare_mutex);
        std::optional<Worker> worker;
        // Swapping empties spare_worker under the lock, so no two callers get the same child. Any
        // new spawn then runs outside the lock.
        worker.swap(spare_worker);
        if (worker && alive(*worker))
            return worker;
        if (worker)
            kill_and_reap(*worker);
    }
    return spawn_worker(error);
}

// What the engine makes of the worker's frames.
class RunRecord
{
public:
    // The ReplyWriter gets the probe names in table order, and Points frames address probes by
    // that index.
    explicit RunRecord(const std::vector<WaveProbe>& probes) : writer_(names_of(probes)) {}

    // False when the frame makes no sense.
    bool take(const Frame& frame)
    {
        // Reads are checked only through failed(): in the Points case before the data is used, and
        // for every kind at the end.
        PayloadReader payload(frame.payload);
        switch (frame.kind) {
        case FrameKind::Console: {
            const uint8_t stream = payload.u8();
            const std::string_view text = payload.rest();
            std::ostream& out = stream == 2 ? std::cerr : std::cout;
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            break;
        }
        case FrameKind::Filed: {
            const bool error = payload.u8() != 0;
            (error ? errors_ : warnings_).emplace_back(payload.rest());
            break;
        }
        case FrameKind::Points: {
            const uint32_t probe = payload.u32();
            const uint8_t list = payload.u8();
            const uint32_t count = payload.u32();
            // Each point is two doubles, x and y, so a count of 3 asks for 48 bytes. The size is
            // computed in size_t from the 32-bit count.
            const std::string_view points = payload.bytes(std::size_t{count} * 2 * sizeof(double));
            // Indices are checked before addPoints, so a frame cannot name a probe or list that
            // does not exist.
            if (payload.failed() || probe >= writer_.probeCount() || list >= point_list_count)
                return false;
            writer_.addPoints(probe, list, points.data(), count);
            break;
        }
        case FrameKind::Done:
            loaded_ = payload.u8() != 0;
            done_ = true;
            break;
        default:
            return false;
        }
        return !payload.failed();
    }

    bool done() const { return done_; }
    // errors_ is moved into the writer. run_in_worker calls reply() only after Done, and errors()
    // only in the other cases.
    std::string reply() { return writer_.finish(std::move(errors_), warnings_, loaded_); }
    // Returns a copy, so error frames received before a failure still reach the failure reply.
    std::vector<std::string> errors() const { return errors_; }

private:
    static std::vector<std::string> names_of(const std::vector<WaveProbe>& probes)
    {
        std::vector<std::string> names;
        names.reserve(probes.size());
        for (const WaveProbe& probe : probes)
            names.push_back(probe.name);
        return names;
    }

    ReplyWriter writer_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    bool loaded_ = false;
    bool done_ = false;
};

enum class RunEnd { Done, TimedOut, Ended, Invalid };

// Sends the request and takes the worker's frames until it is done, ends, or
// the deadline passes.
RunEnd exchange(Worker& worker, const std::string& request, RunRecord& record,
                std::chrono::steady_clock::time_point deadline)
{
    FrameReader reader(max_worker_frame);
    std::size_t sent = 0;
    std::vector<char> buffer(1 << 20);
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return RunEnd::TimedOut;
        // Rounding up means a sub-millisecond remainder still waits 1 ms instead of spinning: with
        // 0.3 ms left, poll waits 1 ms and the next deadline check returns TimedOut. Each wait is
        // capped at 1 s.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();

        pollfd fds[2] = {{worker.fromWorker, POLLIN, 0}, {worker.toWorker, POLLOUT, 0}};
        // Once the request is fully written, or its write end has been closed, only the reply pipe
        // is polled.
        const bool sending = sent < request.size() && worker.toWorker >= 0;
        if (::poll(fds, sending ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000))) < 0) {
            if (errno == EINTR)
                continue;
            return RunEnd::Ended;
        }
        if (sending && fds[1].revents != 0) {
            const ssize_t written = ::write(worker.toWorker, request.data() + sent, request.size() - sent);
            if (written > 0)
                sent += static_cast<std::size_t>(written);
            else if (written < 0 && errno != EAGAIN && errno != EINTR)
                close_fd(worker.toWorker);  // the worker has gone; its end shows on the other pipe
        }
        if (fds[0].revents == 0)
            continue;
        const ssize_t got = ::read(worker.fromWorker, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return RunEnd::Ended;
        }
        if (got == 0)
            return RunEnd::Ended;
        reader.feed(buffer.data(), static_cast<std::size_t>(got));
        // One read can hold several frames or only part of one; any frames after Done are left
        // untaken.
        while (std::optional<Frame> frame = reader.next()) {
            if (!record.take(*frame))
                return RunEnd::Invalid;
            if (record.done())
                return RunEnd::Done;
        }
        if (reader.invalid())
            return RunEnd::Invalid;
    }
}

std::string failure_text(const std::string& what)
{
    return "The drawing failed. The analysis ended unexpectedly: " + what;
}

}  // namespace

WorkerReply run_in_worker(const std::string& netlist, const std::vector<WaveProbe>& probes,
                          std::chrono::steady_clock::time_point deadline)
{
    std::string error;
    std::optional<Worker> worker = take_worker(error);
    if (!worker) {
        std::cerr << "The analysis worker could not be started: " << error << std::endl;
        return {error_reply_text({"The drawing failed. The analysis could not be started: " + error}), false};
    }

    // The pid is published only for the exchange, so end_worker_run can kill this child's group
    // from another thread. The exchange then ends on the closed reply pipe.
    running_worker.store(worker->pid);
    RunRecord record(probes);
    const RunEnd end = exchange(*worker, encode_request(netlist, probes), record, deadline);
    running_worker.store(0);

    std::string ending;
    // Only a worker that ended by itself gets the grace period and a described status. A worker
    // that finished, timed out or sent bad data is killed at once.
    if (end == RunEnd::Ended)
        ending = describe_end(reap_ended(*worker));
    else
        kill_and_reap(*worker);
    // The spare is started on this thread before the reply returns, so the next request finds a
    // ready child.
    start_spare();

    switch (end) {
    case RunEnd::Done:
        return {record.reply(), false};
    case RunEnd::TimedOut:
        // Any data already collected is dropped; only the time-out text is sent.
        return {error_reply_text({time_out_text}), true};
    case RunEnd::Ended:
        std::cerr << "The analysis worker ended unexpectedly: " << ending << std::endl;
        break;
    case RunEnd::Invalid:
        ending = "invalid data from the analysis worker";
        std::cerr << "The analysis worker sent invalid data; it was stopped." << std::endl;
        break;
    }
    std::vector<std::string> errors = record.errors();
    errors.push_back(failure_text(ending));
    return {error_reply_text(errors), false};
}

void prepare_analysis_worker()
{
    start_spare();
}

bool worker_run_in_progress()
{
    return running_worker.load() != 0;
}

void end_worker_run()
{
    const pid_t pid = running_worker.load();
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}
