#include "components/electromechanical/Socket.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"

Socket::Socket(std::string type, std::string id) : ConnBase(std::move(type), std::move(id))
{
    if (Simulator* sim = Simulator::self())
        sim->addSocket(this);
    joinUpdateList();
}

Socket::~Socket() = default;

void Socket::refreshConnections(int)
{
    lookForPlugs();
}

void Socket::updateStep()
{
    lookForPlugs();
}

void Socket::updateConnections()
{
    lookForPlugs();
}

void Socket::lookForPlugs()
{
    for (int k = 0; k < m_size; ++k) {
        Pin* socket = m_sockPins[static_cast<std::size_t>(k)];
        if (!socket || socket->getConnector())
            continue;
        // A pin plugged onto the socket pin would be linked here; the
        // lookup never finds one in this engine, and no partner was ever
        // recorded, so nothing is linked or unlinked.
        socket->findConnectedPin(k);
    }
}

ITEM_CLASS(Socket, "Socket")
