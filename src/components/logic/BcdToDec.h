#pragma once

#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// Decoder "4 to 10/16": inputs "<id>-in0" to "-in3" carry a value; the
// output "<id>-out<value>" alone is high (none with 10 outputs and a value
// above 9). "_16_Bits" gives 16 outputs. "<id>-in4" enables the outputs
// while it is low. Every run starts with output 0 high, whatever the
// inputs; the outputs follow them from the first change of a watched node.
class BcdToDec : public LogicComponent
{
public:
    BcdToDec(std::string type, std::string id);

    void stamp() override;
    void voltChanged() override;

    // Rebuilds the outputs (they lose their wires); stops a running run.
    void set16Bits(bool use);
    bool get16Bits() const { return m_use16Bits; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_use16Bits = false;
};
