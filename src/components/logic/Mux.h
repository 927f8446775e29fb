#pragma once

#include <memory>
#include <string>

#include "components/logic/Selector.h"

class ItemDescriptor;

// Multiplexer: data inputs "<id>-in0" to "-in7" (D0 to D7), selects
// "-in8" to "-in10" (S0 to S2), outputs "-out0" (Y, the selected input) and
// "-out1" (!Y, its inverse), output enable "-in11".
class Mux : public Selector
{
public:
    Mux(std::string type, std::string id);

    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

protected:
    IoPin* selectPin(int k) override { return m_inPins[static_cast<std::size_t>(8 + k)]; }
    IoPin* linePin(int k) override { return m_inPins[static_cast<std::size_t>(k)]; }
};
