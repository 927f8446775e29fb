#pragma once

// An analysis run. The engine runs every analysis in a worker process of its
// own (analysisWorker.h); there ngspice_run() runs the loaded circuit.

// Runs the loaded circuit to its end on this thread: takes the run's copy of
// the probe names and sends ngspice "run"; the data callbacks meanwhile fill
// the probe table. Returns ngspice's result (-1 when ngspice is not usable).
int ngspice_run();

// Hook for the ControlledExit callback.
void note_fatal_exit();
