#pragma once

// What the indicators of a part circuit report: the status records the
// Simulator keeps, as the result pump sees them.

#include <optional>
#include <set>
#include <string>

#include "kernel/SampleRing.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"

namespace part_test {

// The names of every status record, each once.
inline std::set<std::string> record_names(Simulator* sim)
{
    std::set<std::string> names;
    for (const auto& status : sim->getStatusList())
        names.insert(status->name);
    return names;
}

// How many records carry the name.
inline int record_count(Simulator* sim, const std::string& name)
{
    int count = 0;
    for (const auto& status : sim->getStatusList())
        count += status->name == name ? 1 : 0;
    return count;
}

// The newest text of the first record of that name; none without a record
// or a sample.
inline std::optional<std::string> latest_text(Simulator* sim, const std::string& name)
{
    for (const auto& status : sim->getStatusList()) {
        StatusSample newest;
        if (status->name == name && status->ring.latest(newest))
            return newest.text;
    }
    return std::nullopt;
}

// Elements of the Simulator whose id begins with `prefix`.
inline int elements_named(Simulator* sim, const std::string& prefix)
{
    int count = 0;
    for (eElement* element : sim->getElementList())
        count += element->getId().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

}  // namespace part_test
