#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"

class ItemDescriptor;

// The reference: one digital pin that holds its node at the pin's low
// output level for its whole life. No element and no properties of its own.
class Ground : public Component
{
public:
    Ground(std::string type, std::string id);
    ~Ground() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
