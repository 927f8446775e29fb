#pragma once

#include <cstdint>
#include <string>

#include "framework/Component.h"

// A junction: N pins ("<id>-0", "<id>-1", ...) where several wires meet.
// An electrical node reaching one wired junction pin reaches every wire of
// the junction.
class Node : public Component
{
public:
    Node(std::string type, std::string id, std::uint16_t count);

    void registerEnode(eNode* node, int n) override;
    // kPinCheckRemove: checkRemove; kPinBecameBus: every junction pin
    // becomes a bus pin.
    void pinMessage(int code) override;

    // Tidies the junction after loading: drops wires that loop back to it;
    // a junction of two wires leaves the circuit's bookkeeping together
    // with them (one end-less wire takes their place; the pins stay linked,
    // so it still joins them electrically); a junction of one wire or none
    // leaves with its wire. True when the junction left the circuit.
    bool checkRemove();
    // Replaces the wires on junction pins i and j (table positions) by one
    // end-less wire in the circuit's bookkeeping.
    void joinConns(int i, int j);

private:
    std::uint16_t m_pinCount;
};
