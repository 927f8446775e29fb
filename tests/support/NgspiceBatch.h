#pragma once
// ngspice's own run of a netlist, as a reference: the command-line program
// in batch mode, its rows read from the binary raw file it writes.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnek_test {

struct RawPlot
{
    std::string name;                    // "Transient Analysis", "DC transfer characteristic", ...
    std::vector<std::string> variables;  // as ngspice names them ("time", "v(2)", ...)
    // rows[i][k]: variable k of row i, real and imaginary part (0 for real data).
    std::vector<std::vector<std::pair<double, double>>> rows;

    // The column of a variable, compared without regard to case; nullopt when
    // there is none.
    std::optional<std::size_t> column(const std::string& variable) const;
};

// Runs `ngspice -b -r <raw> <netlist>` in `folder` and reads every plot of
// the raw file. Empty when ngspice fails or writes no plot.
std::vector<RawPlot> ngspice_batch_run(const std::string& netlist, const std::filesystem::path& folder);

}  // namespace tarnek_test
