#pragma once

#include <memory>
#include <string>

#include "components/outputs/LedBase.h"
#include "framework/Linkable.h"

class ItemDescriptor;

// The single LED of a circuit: anode pin "<id>-lPin" (0) and cathode pin
// "<id>-rPin" (1), which are also the element's pins. Through its Linkable
// part it hands its forward current to the components named in "Links"
// after every evaluation that left its operating point unchanged.
class Led : public LedBase, public Linkable
{
public:
    Led(std::string type, std::string id);

    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
