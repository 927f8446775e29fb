#pragma once

#include <string>

class Component;

// What the circuit loader needs of a subcircuit component: its inner main
// components, its kind, and the attachment of a shield to its board. The
// subcircuit classes implement it; the loader finds it with dynamic_cast.
class SubcircuitItem
{
public:
    // Kinds, in order.
    enum Kind : int { kNone = 0, kLogic = 1, kBoard = 2, kShield = 3, kModule = 4 };

    // The inner main component under the id; for the empty id the first
    // one. Throws std::out_of_range for an id it does not hold.
    virtual Component* getMainComp(const std::string& id) = 0;
    virtual int getSubcKind() const = 0;
    // Attaches a shield or module to its board (at the end of a load).
    virtual void connectBoard() = 0;

protected:
    ~SubcircuitItem() = default;
};
