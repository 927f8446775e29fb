#pragma once

#include <memory>
#include <string>

#include "components/passive/CapacitorBase.h"

class ItemDescriptor;

// The electrolytic capacitor: a capacitor that marks itself damaged while it
// is reverse-biased (left pin more than 1 uV below the mid node), checked at
// the start of every step window. The flag is component state only.
class elCapacitor : public CapacitorBase
{
public:
    elCapacitor(std::string type, std::string id);

    void updateStep() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
