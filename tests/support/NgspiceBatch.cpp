/*
 * Writes a netlist into the given folder, runs ngspice there in batch mode through the shell, and
 * parses the binary raw file it writes into RawPlot values. ngspice_batch_run calls read_plot
 * again and again on one open stream; each call takes one plot's text header and then its binary
 * rows, and leaves the stream at the next plot, until a call finds no further complete plot.
 * Column lookups compare names through lower.
 */
#include "support/NgspiceBatch.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarnek_test {

namespace fs = std::filesystem;

namespace {

// Only ASCII A to Z are folded, so any other byte must match exactly.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads one plot at the stream's position; false at the end or on a format
// it does not know.
bool read_plot(std::istream& raw, RawPlot& plot)
{
    std::string line;
    std::size_t variables = 0;
    std::size_t points = 0;
    bool complex = false;
    while (std::getline(raw, line)) {
        // 9 is the length of "Plotname:"; the name starts at the first non-space after it.
        if (line.rfind("Plotname:", 0) == 0)
            plot.name = line.substr(line.find_first_not_of(' ', 9));
        else if (line.rfind("Flags:", 0) == 0)
            complex = line.find("complex") != std::string::npos;
        else if (line.rfind("No. Variables:", 0) == 0)
            variables = std::stoul(line.substr(14));
        else if (line.rfind("No. Points:", 0) == 0)
            points = std::stoul(line.substr(11));
        else if (line.rfind("Variables:", 0) == 0) {
            // Each line is "index name type"; only the name is kept, in column order.
            for (std::size_t k = 0; k < variables && std::getline(raw, line); ++k) {
                std::istringstream fields(line);
                std::string index;
                std::string name;
                fields >> index >> name;
                plot.variables.push_back(name);
            }
        } else if (line.rfind("Binary:", 0) == 0) {
            // Complex data stores each value as two doubles, real then imaginary: with 2
            // variables, values holds 4 doubles and variable 1 sits at indexes 2 and 3.
            const std::size_t parts = complex ? 2 : 1;
            std::vector<double> values(variables * parts);
            for (std::size_t r = 0; r < points; ++r) {
                // Each point is one block of doubles in native byte order; a short read drops this
                // plot and stops reading.
                if (!raw.read(reinterpret_cast<char*>(values.data()),
                              static_cast<std::streamsize>(values.size() * sizeof(double))))
                    return false;
                std::vector<std::pair<double, double>> row;
                for (std::size_t k = 0; k < variables; ++k)
                    row.emplace_back(values[k * parts], complex ? values[k * parts + 1] : 0.0);
                plot.rows.push_back(std::move(row));
            }
            // Returning straight after the block leaves the stream at the next plot's header.
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::size_t> RawPlot::column(const std::string& variable) const
{
    for (std::size_t k = 0; k < variables.size(); ++k)
        if (lower(variables[k]) == lower(variable))
            return k;
    return std::nullopt;
}

std::vector<RawPlot> ngspice_batch_run(const std::string& netlist, const fs::path& folder)
{
    const fs::path input = folder / "reference.cir";
    const fs::path output = folder / "reference.raw";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before ngspice starts.
    std::ofstream(input) << netlist;
    const std::string command =
        "cd '" + folder.string() + "' && ngspice -b -r reference.raw reference.cir" + " > reference.log 2>&1";
    std::vector<RawPlot> plots;
    // Any nonzero status from the shell, ngspice's own included, gives no plots.
    if (std::system(command.c_str()) != 0)
        return plots;
    std::ifstream raw(output, std::ios::binary);
    RawPlot plot;
    while (read_plot(raw, plot)) {
        plots.push_back(std::move(plot));
        // read_plot appends to variables and rows, so each plot must start from an empty one.
        plot = RawPlot{};
    }
    return plots;
}

}  // namespace tarnek_test
