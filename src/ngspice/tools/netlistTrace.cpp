// tarnek-netlist-trace: a test tool for the netlist-to-circuit converter,
// not a feature for users (the engine never runs it). It reads a whole
// netlist from standard input and converts it; the converter's trace stays
// on standard output as printed, and the records follow on standard error
// as one line of compact JSON. It always exits with status 0.

#include <iostream>
#include <iterator>
#include <string>

#include "ngspice/netlistToCircuit.h"
#include "ngspice/tools/netlistRecordsJson.h"

int main()
{
    const std::string netlist{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const std::vector<NetlistElement> elements = netlist_to_circuit(netlist);
    std::cerr << netlist_records_json(elements) << std::endl;
    return 0;
}
