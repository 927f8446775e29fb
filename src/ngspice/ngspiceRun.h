#pragma once

#include <chrono>

// An analysis run. The engine runs every analysis in a worker process of its
// own (analysisWorker.h); there ngspice_run() runs the loaded circuit. The
// other functions act on the worker run in progress, if any.

// Runs the loaded circuit to its end on this thread: takes the run's copy of
// the probe names and sends ngspice "run"; the data callbacks meanwhile fill
// the probe table. Returns ngspice's result (-1 when ngspice is not usable).
int ngspice_run();

// Whether a worker run is in progress.
bool ngspice_run_in_progress();

// Ends the worker run in progress, if any (its request then answers that
// the analysis ended unexpectedly); does not wait.
void request_run_stop();

// Ends the worker run in progress, if any, and waits at most `wait` for it
// to have ended. True when no run is in progress.
bool stop_previous_run(std::chrono::milliseconds wait);

// Hook for the ControlledExit callback.
void note_fatal_exit();
