#pragma once

#include <memory>
#include <string>

#include "components/logic/FlipFlopBase.h"

class ItemDescriptor;

// T flip-flop: inputs T "<id>-in0", set "-in1", reset "-in2", clock "-in3".
// On a clock event with T high Q toggles (the present state is read from
// !Q); with T low it holds.
class FlipFlopT : public FlipFlopBase
{
public:
    FlipFlopT(std::string type, std::string id);

    void calcNextState() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
