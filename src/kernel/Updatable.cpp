/*
 * Takes a destroyed updatable off the current Simulator's update list.
 */
#include "kernel/Updatable.h"

#include "kernel/Simulator.h"

Updatable::~Updatable()
{
    if (Simulator* sim = Simulator::self())
        sim->removeUpdatable(this);
}
