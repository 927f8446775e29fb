#pragma once

#include <memory>
#include <string>

#include "components/logic/Gate.h"

class ItemDescriptor;

// High when exactly one of its two inputs is high.
class XorGate : public Gate
{
public:
    XorGate(std::string type, std::string id);

    bool calcOutput(int highCount) override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
