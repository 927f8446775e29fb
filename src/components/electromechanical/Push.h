#pragma once

#include <memory>
#include <string>

#include "components/electromechanical/PushBase.h"

class ItemDescriptor;

// The push button: the host sends "Down" to press it and "Up" to release
// it; "Poles" rebuilds the contacts and stops a run.
class Push : public PushBase
{
public:
    Push(std::string type, std::string id);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
