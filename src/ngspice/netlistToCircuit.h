#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads the element lines of a SPICE netlist into records that carry the
// item types of the real-time engine's components. It stands apart from the
// analysis runs: it calls nothing of ngspice, shares no state with them and
// needs only text facilities, so a tool can link it alone.

// One element line of a netlist.
struct NetlistElement
{
    std::string letter;  // first character of the name, such as "R"
    std::string name;    // the first token of the line, such as "R1"
    std::vector<std::string> nodes;
    // The text after the last blank of the line; the whole line when it has
    // no blank.
    std::string value;
    std::string type;  // the component item type found for `letter`
    // Property name to value text, for the letters that have a property.
    std::map<std::string, std::string> params;
};

// Element letter to the number of node tokens its line carries. A letter
// without an entry takes up to five tokens as nodes.
extern const std::map<std::string, std::int32_t> netlist_node_counts;
// Element letter to component item type. The converter looks keys up by
// the one-character letter only, so "GND" is never selected.
extern const std::map<std::string, std::string> netlist_component_types;

// Converts the netlist (newline-separated lines; the first is the title and
// is discarded) into one record per element line, in line order. On
// standard output it writes an empty line and the circuit header line, then
// for each record the letter, the counted nodes, the property line and a
// separator; every line is flushed as it is written. An empty line or a line
// that begins with "." is printed and ends the conversion. Lines whose first
// character is no key of netlist_component_types (comments, continuations,
// lines that begin with a blank, unknown or lower-case letters) give neither
// a record nor a trace line.
std::vector<NetlistElement> netlist_to_circuit(const std::string& netlist);
