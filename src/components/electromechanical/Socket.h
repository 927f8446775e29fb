#pragma once

#include <memory>
#include <string>

#include "components/electromechanical/ConnBase.h"
#include "kernel/SimSocket.h"

class ItemDescriptor;

// The connector of the component library, a straight-through row of
// contacts: whatever is wired to pin k shares its node with whatever is
// wired to socket pin k. It also looks, at each start and each step
// window, for a pin of another component plugged onto an unwired socket
// pin; this engine has no such pins, so the look finds none and changes
// nothing.
class Socket : public ConnBase, public SimSocket
{
public:
    Socket(std::string type, std::string id);
    ~Socket() override;

    // At the start of a run (before the nodes are built).
    void refreshConnections(int linkNow) override;
    void updateStep() override;
    void updateConnections() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    void lookForPlugs();
};
