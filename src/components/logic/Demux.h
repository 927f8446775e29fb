#pragma once

#include <memory>
#include <string>

#include "components/logic/Selector.h"

class ItemDescriptor;

// Demultiplexer: selects "<id>-in0" to "-in2" (S0 to S2), data input
// "-in3" (DI), outputs "-out0" to "-out7": the selected output follows DI,
// the others stay low. Output enable "-in4".
class Demux : public Selector
{
public:
    Demux(std::string type, std::string id);

    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

protected:
    IoPin* selectPin(int k) override { return m_inPins[static_cast<std::size_t>(k)]; }
    IoPin* linePin(int k) override { return m_outPins[static_cast<std::size_t>(k)]; }
};
