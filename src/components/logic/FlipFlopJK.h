#pragma once

#include <memory>
#include <string>

#include "components/logic/FlipFlopBase.h"

class ItemDescriptor;

// JK flip-flop: inputs J "<id>-in0", K "-in1", set "-in2", reset "-in3",
// clock "-in4". On a clock event J alone sets, K alone resets, both toggle
// and neither holds; the present state is read from Q.
class FlipFlopJK : public FlipFlopBase
{
public:
    FlipFlopJK(std::string type, std::string id);

    void calcNextState() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
