#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The circuit of one analysis run. Building it begins the run: the previous
// run's points, errors and warnings are emptied (probes stay registered),
// the host netlist is prepared, ngspice is initialised with the bridge's
// callbacks and the circuit is loaded. ngspice_run() (ngspiceRun.h) then runs
// it. Built on the host thread, once no earlier run is inside ngspice.
class NgSpiceCircuit
{
public:
    explicit NgSpiceCircuit(std::string netlist);
    ~NgSpiceCircuit();
    NgSpiceCircuit(const NgSpiceCircuit&) = delete;
    NgSpiceCircuit& operator=(const NgSpiceCircuit&) = delete;

    // Builds the null-ended line array from the host netlist and sets the
    // analysis kind and start and the ammeter list. ".control" sections are
    // dropped (logged, and one warning line for the host).
    void prepareNetlist(const std::string& netlist);

    // The first line that names an analysis (".ac", ".dc", ".tr", plain
    // substring tests after lower-casing) decides the kind; AC and transient
    // lines give the start from their fourth blank-separated token.
    static void detectAnalysis(std::string line, bool& found);
    // A line holding "XAM" is an ammeter: name, node, node.
    static void parseAmmeterLine(std::string line);
    static void printCircuitArray(char** array);
    // The number at the start of the text (leading blanks skipped, the rest
    // ignored), or 0 when there is none or it is out of range.
    static double parseDouble(const std::string& text);

    // Initialises ngspice (prepare_ngspice()) and loads the lines. 1 when
    // ngspice accepted both.
    int initNgSpice(char** lines);

    // The prepared lines, null-ended.
    char** lines() { return lines_.data(); }
    // Whether ngspice was initialised and took the circuit.
    bool loaded() const { return loaded_; }

private:
    void freeLines();

    std::vector<char*> lines_{nullptr};  // owned copies, then the null entry
    bool loaded_ = false;
};

// Text filed as the run's warning when ".control" sections were dropped.
extern const char* const control_section_warning;

// Netlist lines written to the log at most; the rest are only counted.
inline constexpr std::size_t logged_netlist_lines = 1000;

// Loads libngspice and initialises it with the bridge's callbacks, once per
// process. False (logged) when it cannot.
bool prepare_ngspice();
