#pragma once

// Something that wants one call at the start of every step window of a run
// (and one when the run stops). Joining the Simulator's update list is up to
// the owner (Simulator::addUpdatable); leaving it happens on destruction.
class Updatable
{
public:
    Updatable() = default;
    Updatable(const Updatable&) = delete;
    Updatable& operator=(const Updatable&) = delete;

    virtual void updateStep() {}

protected:
    // Leaves the update list of the current Simulator.
    virtual ~Updatable();
};
