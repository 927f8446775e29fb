#pragma once

// A connector socket as the Simulator sees it: refreshed before the nodes of
// a run are built. Sockets join with Simulator::addSocket and leave the list
// when destroyed.
class SimSocket
{
public:
    SimSocket() = default;
    SimSocket(const SimSocket&) = delete;
    SimSocket& operator=(const SimSocket&) = delete;

    virtual void refreshConnections(int flag) = 0;

protected:
    // Leaves the socket list of the current Simulator.
    virtual ~SimSocket();
};
