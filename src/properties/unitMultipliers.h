#pragma once

#include <array>
#include <string>
#include <string_view>

struct UnitMultiplier
{
    std::string_view key;
    double multiplier;
};

// The prefixes and units accepted in value texts, in their fill order. The
// micro sign is deliberately not a key: "u" is the micro prefix, and stored
// circuit texts that wrote "µF" must keep reading as they always did.
inline constexpr std::array<UnitMultiplier, 17> unit_multipliers{{
    {"p", 1e-12},
    {"n", 1e-9},
    {"u", 1e-6},
    {"m", 1e-3},
    {"k", 1e3},
    {"M", 1e6},
    {"G", 1e9},
    {"T", 1e12},
    {"s", 1},
    {"ms", 1e-3},
    {"us", 1e-6},
    {"ns", 1e-9},
    {"ps", 1e-12},
    {"Hz", 1},
    {"kHz", 1e3},
    {"MHz", 1e6},
    {"GHz", 1e9},
}};

// Multiplier of a unit text: exact (case-blind) time and frequency units
// first, then a frequency unit or "s" contained in the text, then a one-letter
// prefix (case-sensitive) as the first byte; 1 when nothing matches.
double get_unit_multiplier(const std::string& unit);

// A number directly followed (blanks allowed) by an optional unit, as analysis
// arguments are written: "10ms" gives 0.01, "2 MHz" gives 2e6. A text that is
// not a number gives 0 and a line on standard error (unless it holds "AC" or
// "DC", which analysis lines carry as words).
double parse_value_with_unit(const std::string& text);

// Replaces every occurrence of `from` by `to`; inserted text is never searched
// again. An empty `from` leaves the text as it is.
void replace_all_in_place(std::string& text, const std::string& from, const std::string& to);
