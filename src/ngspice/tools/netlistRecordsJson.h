#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ngspice/netlistToCircuit.h"

// The converter's records as one line of compact JSON: an array of objects
// with the keys "letter", "name", "nodes", "params", "type" and "value".
// Bytes that are not valid UTF-8 are replaced (U+FFFD), so writing never
// fails whatever the netlist held.
inline std::string netlist_records_json(const std::vector<NetlistElement>& elements)
{
    nlohmann::json records = nlohmann::json::array();
    for (const NetlistElement& element : elements) {
        records.push_back({{"letter", element.letter},
                           {"name", element.name},
                           {"nodes", element.nodes},
                           {"params", element.params},
                           {"type", element.type},
                           {"value", element.value}});
    }
    return records.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
