#pragma once

#include <memory>
#include <string>

#include "components/logic/FlipFlopBase.h"

class ItemDescriptor;

// D flip-flop: inputs D "<id>-in0", set "-in1", reset "-in2", clock "-in3".
// On a clock event Q takes the level of D.
class FlipFlopD : public FlipFlopBase
{
public:
    FlipFlopD(std::string type, std::string id);

    void calcNextState() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
