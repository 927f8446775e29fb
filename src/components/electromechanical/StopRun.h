#pragma once

#include "kernel/Simulator.h"

// Structural changes (pins made or deleted, tunnels renamed or removed)
// stop a run of the current simulator first, running or paused; the next
// start builds the nodes anew.
inline void stop_run_before_rebuild()
{
    Simulator* sim = Simulator::self();
    if (sim && sim->simState() > 1)
        sim->stopSim();
}
