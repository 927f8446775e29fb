#pragma once

#include <string>
#include <vector>

class ePin;

// The circuit's pins as the Simulator's node builder sees them: every pin by
// its id. The component framework's circuit implements it; the pins answer
// the graph questions themselves (ePin::getFarPin, isBusPin, registerEnode,
// assignEnode).
class CircuitGraph
{
public:
    // The ids of every pin of the circuit, in any order.
    virtual std::vector<std::string> pinIds() const = 0;
    // The pin with that id, or none.
    virtual ePin* findPin(const std::string& id) const = 0;

protected:
    ~CircuitGraph() = default;
};
