/*
 * Turns value texts with units into numbers. parse_value_with_unit reads a locale-independent
 * number, drops the blanks after it and multiplies it by get_unit_multiplier of the rest, which
 * looks the word up in unit_multipliers.
 */
#include "properties/unitMultipliers.h"

#include "properties/numberText.h"

#include <cerrno>
#include <iostream>

namespace {

std::string ascii_lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One-letter keys other than "s" are prefixes; "s" is matched case-blind as a whole unit.
bool is_prefix_key(std::string_view key)
{
    return key.size() == 1 && key != "s";
}

}  // namespace

double get_unit_multiplier(const std::string& unit)
{
    if (unit.empty())
        return 1;

    const std::string lower = ascii_lower(unit);
    // "MS" lowers to "ms" and gives 1e-3; prefix keys such as "M" are skipped here.
    for (const UnitMultiplier& entry : unit_multipliers)
        if (!is_prefix_key(entry.key) && lower == ascii_lower(std::string(entry.key)))
            return entry.multiplier;

    // Units written with extra letters ("msec", "kOhms", "kHz.") still carry a
    // frequency or a seconds word; the milli/micro/nano/pico time units are
    // only taken exactly, above.
    static constexpr std::pair<std::string_view, double> contained[] = {
        {"ghz", 1e9}, {"mhz", 1e6}, {"khz", 1e3}, {"s", 1}, {"hz", 1}};
    // First match wins: "kOhms" holds "s" and gives 1, not the "k" prefix.
    for (const auto& [key, multiplier] : contained)
        if (lower.find(key) != std::string::npos)
            return multiplier;

    // Case-sensitive on the first byte: "kOhm" gives 1e3, "KOhm" gives 1.
    for (const UnitMultiplier& entry : unit_multipliers)
        if (is_prefix_key(entry.key) && unit[0] == entry.key[0])
            return entry.multiplier;
    return 1;
}

double parse_value_with_unit(const std::string& text)
{
    if (text.empty())
        return 0;

    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double number = strtod_c(begin, &end);
    // Both no digits read and an out-of-range number give 0.
    if (end == begin || errno == ERANGE) {
        if (text.find("AC") == std::string::npos && text.find("DC") == std::string::npos)
            std::cerr << "Numerical conversion error: " << text << " - stod" << std::endl;
        return 0;
    }
    std::string rest(end);
    const auto first = rest.find_first_not_of(" \t\n\v\f\r");
    rest.erase(0, first == std::string::npos ? rest.size() : first);
    return number * get_unit_multiplier(rest);
}

void replace_all_in_place(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        // Skipping the inserted text keeps "a" to "aa" from looping.
        pos += to.size();
    }
}
