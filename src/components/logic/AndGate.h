#pragma once

#include <memory>
#include <string>

#include "components/logic/Gate.h"

class ItemDescriptor;

// AND of 2 to 32 inputs (a NOR with inverted inputs); the only gate whose
// runs may start with the output high ("initHigh").
class AndGate : public Gate
{
public:
    AndGate(std::string type, std::string id);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
