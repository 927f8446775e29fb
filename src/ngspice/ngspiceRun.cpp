#include "ngspice/ngspiceRun.h"

#include "ngspice/NgSpiceLibrary.h"
#include "ngspice/NgSpiceMessages.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"

#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace {

// ngspice may not have started its analysis thread yet when a stop is
// first asked for, and then ignores it; the run's thread asks again at this
// interval until the analysis has ended.
constexpr std::chrono::milliseconds halt_repeat{100};

// The state of the run in progress. Only the run's own thread issues
// ngspice commands for it; others only set `haltRequested`. The callbacks
// take `mutex` inside calls into ngspice, so nothing holds it while calling
// into ngspice.
struct RunGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool active = false;         // a run is in progress (until its clean-up is done)
    bool analysing = false;      // ngspice's analysis thread is running
    bool haltRequested = false;  // the run is to stop (or not start)
};

RunGate& gate()
{
    static RunGate* const g = new RunGate();
    return *g;
}

void mark_active()
{
    RunGate& g = gate();
    std::lock_guard<std::mutex> guard(g.mutex);
    if (!g.active) {
        g.active = true;
        g.haltRequested = false;
    }
}

void mark_ended()
{
    RunGate& g = gate();
    {
        std::lock_guard<std::mutex> guard(g.mutex);
        g.active = false;
        g.analysing = false;
    }
    g.changed.notify_all();
}

// Commands of the bridge's own; their console lines belong to no run.
void housekeeping_command(const std::string& command)
{
    ngspice_messages().pauseFiling(true);
    NgSpiceLibrary::instance().command(command);
    ngspice_messages().pauseFiling(false);
}

// Waits until ngspice's analysis thread has ended, stopping it when asked to.
void wait_for_analysis_end()
{
    RunGate& g = gate();
    std::unique_lock<std::mutex> guard(g.mutex);
    while (g.analysing) {
        if (g.haltRequested) {
            guard.unlock();
            housekeeping_command("bg_halt");
            guard.lock();
            g.changed.wait_for(guard, halt_repeat, [&] { return !g.analysing; });
        } else {
            g.changed.wait(guard, [&] { return !g.analysing || g.haltRequested; });
        }
    }
}

void stop_run_at_exit()
{
    stop_previous_run(std::chrono::seconds(2));
}

}  // namespace

int ngspice_run()
{
    mark_active();
    run_state().probe_names = get_probe_names();

    NgSpiceLibrary& library = NgSpiceLibrary::instance();
    RunGate& g = gate();
    const bool usable = library.usable();
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(g.mutex);
        start = usable && !g.haltRequested;
        g.analysing = start;
    }
    int result = -1;
    if (start) {
        result = library.command("bg_run");
        if (result != 0)
            note_background_thread(true);
    }
    wait_for_analysis_end();

    if (library.usable()) {
        housekeeping_command("destroy all");
        housekeeping_command("remcirc");
    }
    mark_ended();
    return result;
}

std::thread launch_ngspice_run(std::function<void()> finished)
{
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(stop_run_at_exit); });

    mark_active();
    try {
        return std::thread([finished = std::move(finished)] {
            ngspice_run();
            finished();
        });
    } catch (...) {
        mark_ended();
        throw;
    }
}

void request_run_stop()
{
    RunGate& g = gate();
    {
        std::lock_guard<std::mutex> guard(g.mutex);
        if (!g.active)
            return;
        g.haltRequested = true;
    }
    g.changed.notify_all();
}

bool stop_previous_run(std::chrono::milliseconds wait)
{
    if (!ngspice_run_in_progress())
        return true;
    std::cout << "An earlier ngspice run is still going on; stopping it." << std::endl;
    request_run_stop();
    RunGate& g = gate();
    std::unique_lock<std::mutex> guard(g.mutex);
    const bool stopped = g.changed.wait_for(guard, wait, [&] { return !g.active; });
    if (!stopped)
        std::cerr << "The earlier ngspice run could not be stopped." << std::endl;
    return stopped;
}

bool ngspice_run_in_progress()
{
    RunGate& g = gate();
    std::lock_guard<std::mutex> guard(g.mutex);
    return g.active;
}

void note_background_thread(bool ended)
{
    if (!ended)
        return;
    RunGate& g = gate();
    {
        std::lock_guard<std::mutex> guard(g.mutex);
        g.analysing = false;
    }
    g.changed.notify_all();
}

void note_fatal_exit()
{
    NgSpiceLibrary::instance().noteFatalExit();
    note_background_thread(true);
}
