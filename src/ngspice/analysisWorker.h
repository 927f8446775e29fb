#pragma once

#include "ngspice/WaveProbe.h"

#include <chrono>
#include <string>
#include <vector>

// Every analysis runs in a worker process of its own ("tarnek-analysis-
// worker", beside the running executable): a fresh libngspice for every run,
// inside a sandbox (no programs, no files written, no network, bounded
// memory and processor time), and killed when its time is up. Nothing a
// netlist does can take the engine down with it.
//
// One worker is kept ready (library loaded and initialised) so that a
// request does not wait for ngspice to load: the next one starts as soon as
// a run has ended. Workers are started on the calling thread.

inline constexpr const char* analysis_worker_file = "tarnek-analysis-worker";

struct WorkerReply
{
    std::string text;  // the reply as sent to the host
    bool timedOut = false;
};

// Runs the netlist with the given probes (the probe table, in table order)
// in a worker and writes the reply text: the analysis reply, the time-out
// reply when `deadline` passes first (the worker is then killed), or an
// error reply naming what happened when the worker failed. The worker's
// console lines go to this process's log as they arrive.
WorkerReply run_in_worker(const std::string& netlist, const std::vector<WaveProbe>& probes,
                          std::chrono::steady_clock::time_point deadline);

// Starts the ready worker now, if there is none (at start-up, so that the
// first request finds one).
void prepare_analysis_worker();

// Whether a worker is running a request.
bool worker_run_in_progress();
// Kills the worker running a request, if any.
void end_worker_run();
