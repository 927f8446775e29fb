#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text, number and file helpers shared across the engine. None keeps state.

// The non-empty pieces between separators, in order.
std::vector<std::string> split_string(const std::string& text, char separator);
// Every occurrence replaced, left to right, never searching inserted text.
// An empty search text returns the text unchanged.
std::string replace_all(std::string text, const std::string& search, const std::string& replacement);
// The first occurrence of `piece` removed.
std::string remove_substring(std::string text, const std::string& piece);
// Only "A" to "Z" change; UTF-8 bytes stay as they are.
std::string to_lower(std::string text);
std::string quote_text(const std::string& text);
// One enclosing pair of double quotes removed, if there is one.
std::string unquote_text(const std::string& text);
// The `blanks` (by default the space only) removed from both ends, without
// copying.
std::string_view trim_spaces(std::string_view text, std::string_view blanks = " ");
// Whether the text begins / ends with the piece (an empty piece always matches).
inline bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
inline bool ends_with(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Upper-case hex with an even digit count ("0A", "FF", "FFFFFFFF" for -1).
std::string to_hex_string(int32_t value);
// Upper-case hex without leading zeros ("0" for 0).
std::string to_hex_digits(int32_t value);
// The last `count` digits of `value` in `base`, most significant first.
std::string to_base_digits(int32_t value, int32_t base, int32_t count);
// value x the unit's multiplier, printed as a default output stream would.
std::string unit_value_to_text(double value, const std::string& unit);

// Floor of a / b for a positive b.
int32_t floor_div(int32_t a, int32_t b);
// Nearest multiple of 4 (of 8); halfway values go up.
int32_t snap_to_grid_4(int32_t a);
int32_t snap_to_grid_8(int32_t a);

// The whole file as text, CR LF read as LF; empty (and a line on standard
// error naming `caller`) when the file cannot be opened. `opened`, when
// given, tells which.
std::string file_to_string(const std::string& path, const std::string& caller, bool* opened = nullptr);
