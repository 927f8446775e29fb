/*
 * Stateless helpers for splitting, trimming and quoting text, rendering integers in hex or another
 * base, floor division with grid snapping, and reading a whole file with CR LF collapsed. The
 * snapping builds on floor_div, and to_hex_string and to_base_digits build on to_hex_digits.
 */
#include "utils/utils.h"

#include "properties/numberText.h"
#include "properties/unitMultipliers.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

std::vector<std::string> split_string(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The bound is <= so the piece after the last separator is still read; empty pieces are
    // skipped, so "a,,b," gives "a" and "b", and an empty text gives none.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string replace_all(std::string text, const std::string& search, const std::string& replacement)
{
    replace_all_in_place(text, search, replacement);
    return text;
}

std::string remove_substring(std::string text, const std::string& piece)
{
    if (piece.empty())
        return text;
    const std::size_t pos = text.find(piece);
    if (pos != std::string::npos)
        text.erase(pos, piece.size());
    return text;
}

std::string to_lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string quote_text(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string unquote_text(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::string_view trim_spaces(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    // All blanks: an empty view at the text's end, still pointing into the text.
    if (first == std::string_view::npos)
        return text.substr(text.size());
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

namespace {
constexpr char hex_table[] = "0123456789ABCDEF";
}

std::string to_hex_digits(int32_t value)
{
    // Negative values are not expected; they show their 32-bit pattern.
    uint32_t rest = static_cast<uint32_t>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), hex_table[rest % 16]);
        rest /= 16;
    } while (rest != 0);
    return digits;
}

std::string to_hex_string(int32_t value)
{
    std::string digits = to_hex_digits(value);
    // An odd count gets a leading zero: 10 gives "A", then "0A".
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    return digits;
}

std::string to_base_digits(int32_t value, int32_t base, int32_t count)
{
    if (base <= 0)
        return std::string();  // not a base: nothing to render
    uint32_t rest = static_cast<uint32_t>(value);
    const uint32_t ubase = static_cast<uint32_t>(base);
    std::string digits;
    // Each step takes the lowest digit and shifts the rest down, so digits above `count` are cut
    // off: 5 in base 2 with count 4 builds "1", "01", "101", "0101". A count of zero or less gives
    // an empty text.
    for (int32_t i = 0; i < count; ++i) {
        digits.insert(0, to_hex_digits(static_cast<int32_t>(rest % ubase)));
        rest /= ubase;
    }
    return digits;
}

std::string unit_value_to_text(double value, const std::string& unit)
{
    return format_double(value * get_unit_multiplier(unit));
}

int32_t floor_div(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;  // no divisor: no answer worth trapping over
    // C++ division truncates toward zero; a nonzero remainder with differing signs means the floor
    // lies one below, so -7 / 2 gives -3, then -4.
    const int64_t wa = a, wb = b;
    int64_t quotient = wa / wb;
    if ((wa % wb != 0) && ((wa < 0) != (wb < 0)))
        --quotient;
    return static_cast<int32_t>(quotient);
}

int32_t snap_to_grid_4(int32_t a)
{
    // Adding half the grid before flooring rounds to the nearest multiple: 2 gives 4, 1 gives 0,
    // and -3 gives floor(-1 / 4) = -1, so -4.
    return 4 * floor_div(a + 2, 4);
}
int32_t snap_to_grid_8(int32_t a)
{
    return 8 * floor_div(a + 4, 8);
}

std::string file_to_string(const std::string& path, const std::string& caller, bool* opened)
{
    std::ifstream in(path, std::ios::binary);
    if (opened)
        *opened = static_cast<bool>(in);
    if (!in) {
        std::cerr << caller << ": Unable to open file " << path << std::endl;
        return std::string();
    }
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(raw.size());
    // Binary mode keeps every CR visible; only a CR directly before LF is dropped, so a lone CR
    // stays in the text.
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text.push_back(raw[i]);
    return text;
}
