#pragma once

// Helpers shared by the tests of the dial parts and sources.

#include <string>
#include <vector>

#include "framework/Component.h"
#include "properties/comProperty.h"

namespace part_test {

// The property groups after "CompBase", one line per group and one per
// property: "Main(0)", then "Value_Ohm|Current Value|Ω|double|0" (id,
// caption, unit, type text, flags).
inline std::vector<std::string> layout(const Component& component)
{
    std::vector<std::string> lines;
    for (const propGroup& group : component.getPropGroups()) {
        if (group.name == "CompBase")
            continue;
        lines.push_back(group.name + "(" + std::to_string(group.flags) + ")");
        for (comProperty* p : group.properties)
            lines.push_back(p->getName() + "|" + p->getCaption() + "|" + p->getUnit() + "|" + p->getType() + "|"
                            + std::to_string(p->getFlags()));
    }
    return lines;
}

// The lines of the group "Dial" that every dial part ends with.
inline std::vector<std::string> dial_layout(int flags)
{
    return {"Dial(" + std::to_string(flags) + ")", "Slider|Slider||bool|0", "Scale|Scale||double|0"};
}

}  // namespace part_test
