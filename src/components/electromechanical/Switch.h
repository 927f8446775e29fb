#pragma once

#include <memory>
#include <string>

#include "components/electromechanical/SwitchBase.h"

class ItemDescriptor;

// The toggle switch: every host update addressed to it flips it (the
// property id and value are not read). "Poles" and "DT" rebuild the
// contacts and stop a run; "Checked" sets both states and re-stamps at
// once; "Key" is stored only.
class Switch : public SwitchBase
{
public:
    Switch(std::string type, std::string id);

    // Inverts the button state and copies it into the contact state.
    bool toggle() override;
    void setChecked(bool checked) override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
