#pragma once

#include <memory>
#include <string>

#include "components/passive/ClockBase.h"

class ItemDescriptor;

// The square-wave source: its output pin toggles between its low level and
// the voltage every half period, by events of the Simulator's queue.
//
// The window that finds the element's `changed` raised (after the start, or
// after any setter) drives the output low and, while running, queues the
// first edge half an integer period later; each edge queues the next one
// half an integer period on, plus the whole picoseconds of the carry. Every
// delay is at least 1 ps, so even a clock of a terahertz or more lets time
// move on.
class Clock : public ClockBase
{
public:
    Clock(std::string type, std::string id);
    ~Clock() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    void updateStep() override;
    void runEvent() override;

private:
    bool m_outState = false;  // the level last written (step thread)
};
