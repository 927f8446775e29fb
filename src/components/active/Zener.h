#pragma once

#include <memory>
#include <string>

#include "components/active/Diode.h"

class ItemDescriptor;

// The zener diode: a Diode built on the "Zener Default" model, whose
// "Model" offers the names of the zener model table.
class Zener : public Diode
{
public:
    Zener(std::string type, std::string id);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
