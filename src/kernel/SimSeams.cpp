/*
 * Meter and socket destructors remove themselves from the current Simulator, if any.
 */
#include "kernel/SimMeter.h"
#include "kernel/SimSocket.h"
#include "kernel/Simulator.h"

SimMeter::~SimMeter()
{
    if (Simulator* sim = Simulator::self())
        sim->removeMeter(this);
}

SimSocket::~SimSocket()
{
    if (Simulator* sim = Simulator::self())
        sim->removeSocket(this);
}
