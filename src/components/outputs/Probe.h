#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/outputs/Meter.h"

class ItemDescriptor;
class eNode;

// The voltage meter: each value given to "voltMes" names a pin
// ("<component id>-<pin name>") and adds a ring "<probe id>-<value>", which
// records, at every sampled output point of a run, the voltage of the node
// that holds the pin of exactly that id. Rings are never taken away.
class Probe : public Meter
{
public:
    Probe(std::string type, std::string id);
    ~Probe() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    std::string getVoltMes();
    // Adds the ring for that pin; a name it already has changes nothing.
    // Throws std::invalid_argument when "Vcrit" is below 1 (the text is
    // kept, no ring is added).
    void setVoltMes(std::string pinId);

protected:
    void takeSamples(std::uint64_t time) override;
    // Only in a circuit with a Simulator, whose nodes it reads.
    bool sampling() const override { return m_sim != nullptr; }

private:
    std::string m_voltMes;  // guarded by the meter's lock
    // What sample() records, found once and kept while the circuit's
    // structure and the rings stand still: each node with a ring of one of
    // its pins, in node-list and pin order. Guarded by the meter's lock.
    std::vector<std::pair<eNode*, MeterData*>> m_targets;
    std::uint64_t m_targetsVersion = 0;
    bool m_targetsValid = false;
};
