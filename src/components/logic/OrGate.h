#pragma once

#include <memory>
#include <string>

#include "components/logic/Gate.h"

class ItemDescriptor;

// OR of 2 to 32 inputs (a NAND with inverted inputs).
class OrGate : public Gate
{
public:
    OrGate(std::string type, std::string id);

    bool calcOutput(int highCount) override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
