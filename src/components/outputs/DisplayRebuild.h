#pragma once

#include <iostream>
#include <string>

#include "kernel/Simulator.h"

// Shared by the indicators that make and delete pins or inner elements.

// Changes that make or delete pins or inner elements, or move the inner
// elements' terminals, stop a run of the current simulator first (running
// or paused): the Simulator's lists are not locked, and stopping waits for
// the step in progress. Nothing restarts the run; the next start builds the
// nodes anew.
inline void stop_run_for_rebuild()
{
    Simulator* sim = Simulator::self();
    if (sim && sim->simState() > 1)
        sim->stopSim();
}

// A size of at most `bound` passes. A larger one is refused with one line
// naming the part, the property and the value: the caller changes nothing
// and a run goes on.
inline bool size_within(const std::string& id, const char* property, int size, int bound, int present)
{
    if (size <= bound)
        return true;
    std::cerr << "Error: " << id << " " << property << ": " << size << " is more than " << bound << "; kept " << present
              << std::endl;
    return false;
}
