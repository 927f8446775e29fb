#pragma once

#include <string>
#include <vector>

#include "components/subcircuits/SubCircuit.h"

class ShieldSubc;

// A subcircuit of a "Board" package: shields and modules sit on it, their
// file tunnels renamed into its name space ("<board id>-<name>"), so each
// shares a node with the board's own tunnel of that name. Removing a board
// takes its shields off it and out of the circuit first.
//
// The board does not own its shields; its list never holds one that is
// gone (a shield leaves it when destroyed, and a board that goes first
// lets its shields forget it).
class BoardSubc : public SubCircuit
{
public:
    BoardSubc(std::string type, std::string id);
    ~BoardSubc() override;

    // Detaches and removes every shield, then its own removal.
    void remove() override;

    // Appends the shield unless it is there already.
    void addShield(ShieldSubc* shield);
    // Takes every occurrence of the shield out of the list.
    void dropShield(ShieldSubc* shield);
    const std::vector<ShieldSubc*>& getShields() const { return m_shields; }

private:
    std::vector<ShieldSubc*> m_shields;
};
