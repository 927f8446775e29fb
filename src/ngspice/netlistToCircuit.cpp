#include "ngspice/netlistToCircuit.h"

#include <cstddef>
#include <iostream>
#include <sstream>

const std::map<std::string, std::int32_t> netlist_node_counts = {
    {"C", 2}, {"D", 2}, {"L", 2}, {"Q", 3}, {"R", 2}, {"V", 2}, {"X", 3},
};

const std::map<std::string, std::string> netlist_component_types = {
    {"C", "Capacitor"}, {"D", "Diode"},    {"E", "Battery"}, {"GND", "Ground"}, {"L", "Inductor"},
    {"Q", "BJT"},       {"R", "Resistor"}, {"S", "WaveGen"}, {"V", "Rail"},     {"X", "3"},
};

namespace {

// The one property whose value the element line carries, by letter. The
// diode's entry is a name of this table, not the diode component's own
// property name.
const std::map<std::string, std::string> value_property_names = {
    {"R", "Resistance"},
    {"C", "Capacitance"},
    {"L", "Inductance"},
    {"D", "VoltageDrop"},
};

// Letters without a node count take up to this many tokens as nodes.
constexpr std::size_t kUncountedNodes = 5;

const char* const kCircuitHeader =
    "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" "
    "NLsteps=\"100000\" reaStep=\"1000000\" animate=\"0\" >";
const char* const kSeparator = " ------------------------ ";

// Splits at single blanks as a line reader with the blank as delimiter does:
// two blanks give an empty token between them, a blank at the very end gives
// no further token. Only the space separates; a tab is an ordinary character.
std::vector<std::string> split_tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string::npos) {
            tokens.push_back(line.substr(start));
            break;
        }
        tokens.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return tokens;
}

void trace(const std::string& line)
{
    std::cout << line << std::endl;
}

NetlistElement read_element(const std::string& line, const std::string& type)
{
    NetlistElement element;
    const std::vector<std::string> tokens = split_tokens(line);
    element.name = tokens.front();
    element.letter = element.name.substr(0, 1);
    element.type = type;
    trace(element.letter);

    std::size_t next = 1;
    const auto counted = netlist_node_counts.find(element.letter);
    const bool print = counted != netlist_node_counts.end();
    const std::size_t wanted = print ? static_cast<std::size_t>(counted->second) : kUncountedNodes;
    for (std::size_t taken = 0; taken < wanted && next < tokens.size(); ++taken, ++next) {
        element.nodes.push_back(tokens[next]);
        if (print)
            trace(tokens[next]);
    }

    const auto property = value_property_names.find(element.letter);
    if (property != value_property_names.end() && next < tokens.size()) {
        element.params[property->second] = tokens[next];
        for (const auto& [key, text] : element.params)
            trace("  " + key + ": " + text);
    }
    trace(kSeparator);

    const std::size_t lastBlank = line.rfind(' ');
    element.value = lastBlank == std::string::npos ? line : line.substr(lastBlank + 1);
    return element;
}

}  // namespace

std::vector<NetlistElement> netlist_to_circuit(const std::string& netlist)
{
    std::vector<NetlistElement> elements;
    std::istringstream lines(netlist);
    std::string line;
    std::getline(lines, line);  // the title line
    trace("");
    trace(kCircuitHeader);

    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '.') {
            trace(line);
            break;
        }
        const auto type = netlist_component_types.find(line.substr(0, 1));
        if (type == netlist_component_types.end())
            continue;  // no item type for it: comments, continuations, other letters
        elements.push_back(read_element(line, type->second));
    }
    return elements;
}
