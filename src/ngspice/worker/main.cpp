// The analysis worker: runs one netlist through ngspice for the engine and
// ends. The engine starts it ahead of time (analysisWorker.h); it loads and
// initialises ngspice, confines itself, then waits for its one request on
// standard input and answers on descriptor 3 (workerProtocol.h): its console
// lines, ngspice's error and warning texts, the probes' points as they are
// computed, and the end of the run.

#include "ngspice/NgSpiceCircuit.h"
#include "ngspice/NgSpiceMessages.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/dataCollectors.h"
#include "ngspice/ngspiceRun.h"
#include "ngspice/worker/sandbox.h"
#include "ngspice/workerProtocol.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Points are sent on in batches of about this many.
constexpr std::size_t points_per_batch = 4096;

// The largest request taken (the engine sends at most an 8 MiB netlist and
// its probe table).
constexpr std::size_t max_request = std::size_t{1} << 30;

// Exit status when the sandbox could not be set up.
constexpr int no_sandbox_status = 70;

// Frames to the engine. Every send goes out at once: what was sent before a
// crash has reached the engine.
class Channel
{
public:
    void console(uint8_t stream, const char* text, std::size_t size)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        writer_.begin(FrameKind::Console);
        writer_.u8(stream);
        writer_.bytes(text, size);
        writer_.end();
        flush();
    }

    void filed(bool error, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        writer_.begin(FrameKind::Filed);
        writer_.u8(error ? 1 : 0);
        writer_.bytes(text.data(), text.size());
        writer_.end();
        flush();
    }

    // Sends every point the probe table holds and empties its lists.
    void points()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        probe_table().drainPoints([this](std::size_t probe, unsigned list, const std::vector<WavePoint>& points) {
            writer_.begin(FrameKind::Points);
            writer_.u32(static_cast<uint32_t>(probe));
            writer_.u8(static_cast<uint8_t>(list));
            writer_.u32(static_cast<uint32_t>(points.size()));
            writer_.bytes(points.data(), points.size() * sizeof(WavePoint));
            writer_.end();
        });
        flush();
    }

    void done(bool loaded)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        writer_.begin(FrameKind::Done);
        writer_.u8(loaded ? 1 : 0);
        writer_.end();
        flush();
    }

private:
    void flush()
    {
        // The engine has gone (or killed the run): nothing left to do.
        if (!write_all(worker_reply_fd, writer_.buffer().data(), writer_.buffer().size()))
            ::_exit(0);
        writer_.clear();
    }

    std::mutex mutex_;
    FrameWriter writer_;
};

Channel& channel()
{
    static Channel* const c = new Channel();
    return *c;
}

// A console stream whose lines go to the engine's log.
class ConsoleFrames : public std::streambuf
{
public:
    explicit ConsoleFrames(uint8_t stream) : stream_(stream) {}

protected:
    int_type overflow(int_type ch) override
    {
        if (ch != traits_type::eof())
            pending_.push_back(static_cast<char>(ch));
        return ch;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        pending_.append(text, static_cast<std::size_t>(count));
        return count;
    }
    int sync() override
    {
        if (!pending_.empty())
            channel().console(stream_, pending_.data(), pending_.size());
        pending_.clear();
        return 0;
    }

private:
    uint8_t stream_;
    std::string pending_;
};

struct Request
{
    std::vector<WaveProbe> probes;
    std::string netlist;
};

// Waits for the request. False when the engine closed the pipe first (it
// ended, or needs no more workers) or sent something else.
bool read_request(Request& request)
{
    FrameReader reader(max_request);
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t got = ::read(worker_request_fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        reader.feed(buffer.data(), static_cast<std::size_t>(got));
        if (std::optional<Frame> frame = reader.next())
            return decode_request(*frame, request.probes, request.netlist);
        if (reader.invalid())
            return false;
    }
}

void send_points_when_due()
{
    if (probe_table().pendingPoints() >= points_per_batch)
        channel().points();
}

void send_filed(bool error, const std::string& text)
{
    channel().filed(error, text);
}

}  // namespace

int main(int argc, char** argv)
{
    // Ends with the engine, whatever it is doing then.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc > 1 && ::getppid() != static_cast<pid_t>(std::atol(argv[1])))
        ::_exit(0);

    // Never destroyed: the worker ends with _exit, and the console streams
    // point here to the end.
    std::cout.rdbuf(new ConsoleFrames(1));
    std::cerr.rdbuf(new ConsoleFrames(2));

    // Loading reads ngspice's start-up files and code models: before the
    // sandbox, which refuses nothing they need but keeps the run harmless.
    prepare_ngspice();
    std::string error;
    if (!enter_sandbox(error)) {
        std::cerr << "The analysis worker could not confine itself (" << error << "); it runs nothing." << std::endl;
        ::_exit(no_sandbox_status);
    }

    Request request;
    if (!read_request(request))
        ::_exit(0);
    for (const WaveProbe& probe : request.probes)
        probe_table().add(probe, ANALYSIS_NONE);
    ngspice_messages().setFiledHook(send_filed);
    set_points_collected_hook(send_points_when_due);

    NgSpiceCircuit circuit(std::move(request.netlist));
    ngspice_run();

    channel().points();
    std::cout.flush();
    std::cerr.flush();
    channel().done(circuit.loaded());
    // Nothing of ngspice needs tidying: the process ends here, without running
    // ngspice's exit handlers.
    ::_exit(0);
}
