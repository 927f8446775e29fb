#pragma once

#include <memory>
#include <string>

#include "components/passive/VarSource.h"

class ItemDescriptor;

// An ideal current source: the value in amperes flows into the node of its
// pin "-outPin" (no admittance of its own). The range starts at 0 to 1 A
// and has no minimum property.
class CurrSource : public VarSource
{
public:
    CurrSource(std::string type, std::string id);
    ~CurrSource() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    void stamp() override;
    // Stamps a pending value.
    void updateStep() override;
};
