/*
 * Declares the plain capacitor: the capacitor base's behaviour plus the static construct and
 * libraryItem hooks.
 */
#pragma once

#include <memory>
#include <string>

#include "components/passive/CapacitorBase.h"

class ItemDescriptor;

// The plain capacitor of real-time runs.
class Capacitor : public CapacitorBase
{
public:
    Capacitor(std::string type, std::string id);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
