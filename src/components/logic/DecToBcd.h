#pragma once

#include <memory>
#include <string>

#include "components/logic/LogicComponent.h"

class ItemDescriptor;

// Priority encoder "10/16 to 4": of the lines "<id>-in0" to "-in9" (to
// "-in15" with "_16_Bits"), line k standing for the value k + 1, the
// highest one that reads high gives the value on the outputs "<id>-out0"
// (lowest bit) to "-out3"; no line high gives 0. The last line is read by
// no decision. "<id>-in15" enables the outputs while it is low; with
// "_16_Bits" the sixteenth line takes that id.
class DecToBcd : public LogicComponent
{
public:
    DecToBcd(std::string type, std::string id);

    void stamp() override;
    void voltChanged() override;

    // Rebuilds the lines (they lose their wires); stops a running run.
    void set16Bits(bool use);
    bool get16Bits() const { return m_use16Bits; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_use16Bits = false;
    int m_lineCount = 10;
};
