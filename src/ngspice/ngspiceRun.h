#pragma once

#include <chrono>
#include <functional>
#include <thread>

// One analysis run inside ngspice at a time.
//
// ngspice runs the analysis on its own background thread ("bg_run"), so that
// a run can be stopped ("bg_halt") from outside: a run that outlived the
// host's wait is stopped, and the next run is prepared only once it has
// ended. So the next run never re-initialises ngspice under a running
// analysis, and the two runs' points never mix.

// Runs the loaded circuit to its end: takes the run's copy of the probe
// names, starts the analysis, waits until ngspice's analysis thread has
// ended (the data callbacks meanwhile fill the probe table), then clears
// ngspice's circuits and plots so that nothing of this run is left for the
// next one. Returns ngspice's result of starting the analysis (-1 when
// ngspice was not usable or the run was asked to stop before it began).
int ngspice_run();

// Starts a thread that calls ngspice_run() and then `finished`. The run
// counts as in progress from this call on.
std::thread launch_ngspice_run(std::function<void()> finished);

// Asks the run in progress, if any, to stop; does not wait.
void request_run_stop();

// Makes sure no earlier run is still inside ngspice: asks a run in progress
// to stop and waits at most `wait` for it to have ended. True when ngspice
// is free for a new run.
bool stop_previous_run(std::chrono::milliseconds wait);

// Whether a run is in progress (started and not yet ended).
bool ngspice_run_in_progress();

// Hooks for the ngspice callbacks.
void note_background_thread(bool ended);
void note_fatal_exit();
