#pragma once

#include <memory>
#include <string>

#include "components/logic/Gate.h"

class ItemDescriptor;

// One input passed through (an inverter with either inversion), and an
// output-enable pin "<id>-Pin_outEnable" that, with "Tristate" on, puts the
// output in high impedance while it reads high.
class Buffer : public Gate
{
public:
    Buffer(std::string type, std::string id);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
