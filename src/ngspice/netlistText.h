#pragma once

#include <string>

// Text transformations applied to a host netlist before ngspice sees it.

// In every line that holds a dot directly followed by an analysis or output
// keyword written in lower case (".ac", ".tran", ".dc", ".meas", ".print",
// ...; the keyword ending at a word boundary), the first number after the
// keyword that is directly followed by an upper-case "M" and a word boundary
// gets "E6" in place of the "M" ("10M" -> "10E6"). ngspice would read "M" as
// milli; the host means mega. At most one number per keyword line changes;
// "Meg", lower-case "m" and other lines stay as they are.
//
// Works in one pass over the text without recursion, so lines of any length
// are handled.
std::string rewrite_mega_suffix(const std::string& netlist);

// Removes every ".control" ... ".endc" section (both lines included) and
// every "*#" line, read as ngspice reads them: any letter case, any white
// space (blank, tab, vertical tab, form feed, carriage return) before the
// word. Both hold ngspice commands; the engine drives the analysis itself.
// (The analysis runs sandboxed all the same: included files are not
// filtered.) A section without ".endc" runs to the end of the text.
// `removed` tells whether anything was removed; the text comes back
// unchanged otherwise.
std::string remove_control_sections(const std::string& netlist, bool& removed);
