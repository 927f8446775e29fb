#pragma once

#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

// Base of multi-contact connectors: "Size" contacts, contact k with its pin
// "<id>-pin<k>" (index k) and its socket pin (index size + k), the two
// pins of a contact sharing their node in a run. Its element adds nothing
// to the matrix.
//
// Pin ids: a new connector of size n has "-pin0" ... "-pin<2n-1>".
// Shrinking keeps the ids of the pins that stay (their indexes follow the
// new size); growing gives the socket pins the ids a new connector of the
// new size has, so no two pins share an id.
//
// Threads: pins change only on the host thread, with any run stopped
// first.
class ConnBase : public Component, public eElement
{
public:
    // More contacts are refused: every contact is two pins.
    static constexpr int kMaxSize = 256;

    ConnBase(std::string type, std::string id);

    // Hands the node across the contact of the pin with index n.
    void registerEnode(eNode* node, int n) override;
    virtual void updateConnections() {}
    // A spare hook: empty, overridden by no class, called by nothing.
    virtual void spareHook() {}

    int getSize() const { return m_size; }
    // 0 means 8; a negative size or one above kMaxSize is refused (false,
    // one log line, pins unchanged). A change stops a run first.
    bool setSize(int size);
    // Appends `count` contacts.
    void createPins(int count);
    // Removes the last `count` contacts (at most all) with their pins.
    void deletePins(int count);

    Pin* getSocketPin(int k) const;

protected:
    int m_size = 0;
    // The socket pin of each contact (the upper half of the pin table).
    std::vector<Pin*> m_sockPins;
    // Per contact, the pin of another component plugged onto its socket
    // pin; nothing finds one in this engine, so entries stay empty.
    std::vector<Pin*> m_plugged;
};
