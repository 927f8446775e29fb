/*
 * Checks three text helpers used when reading property values: the multiplier for a unit suffix,
 * parsing a number followed by a unit, and replacing every occurrence of a substring in place.
 * Each test walks a table of cases and names the failing input in its message.
 */
#include "properties/unitMultipliers.h"

#include "common/StreamCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UnitCase
{
    std::string unit;
    double multiplier;
};

TEST(UnitMultiplier, LookupRules)
{
    // Expected multipliers. The table includes spellings that get no scaling at all, such as "K",
    // "µF", "msec" and "kOhms". It also includes inputs with extra letters around a known unit,
    // such as "xkHz" and "Mhzz".
    const UnitCase cases[] = {
        {"", 1},       {"k", 1e3},   {"K", 1},     {"kHz", 1e3}, {"khz", 1e3},  {"KHZ", 1e3},
        {"mHz", 1e6},  {"Hz", 1},    {"ms", 1e-3}, {"MS", 1e-3}, {"ps", 1e-12}, {"msec", 1},
        {"Ohms", 1},   {"kOhms", 1}, {"kΩ", 1e3},  {"MΩ", 1e6},  {"mA", 1e-3},  {"uF", 1e-6},
        {"µF", 1},     {"V", 1},     {"GHz", 1e9}, {"us", 1e-6}, {"ns", 1e-9},  {"s", 1},
        {"pF", 1e-12}, {"nF", 1e-9}, {"G", 1e9},   {"TΩ", 1e12}, {"xkHz", 1e3}, {"Mhzz", 1e6},
    };
    for (const UnitCase& c : cases)
        EXPECT_DOUBLE_EQ(get_unit_multiplier(c.unit), c.multiplier) << "unit '" << c.unit << "'";
}

struct ParseCase
{
    std::string text;
    double value;
    bool message;
};

TEST(ParseValueWithUnit, NumbersUnitsAndFailures)
{
    // The value is the number scaled by its unit: "10ms" gives 10 × 1e-3 = 0.01 and "-2m" gives
    // -2e-3. Empty text and the "AC"/"DC" forms give 0 silently. The unreadable "x" and the
    // out-of-range "1e999" give 0 and one error line.
    const ParseCase cases[] = {
        {"", 0, false},          {"10ms", 0.01, false}, {"10 ms", 0.01, false}, {"1k", 1000, false},
        {"4.7u", 4.7e-6, false}, {"2 MHz", 2e6, false}, {"  5", 5, false},      {"1e3", 1000, false},
        {"AC 1", 0, false},      {"DC", 0, false},      {"x", 0, true},         {"1e999", 0, true},
        {"3 V", 3, false},       {"-2m", -2e-3, false},
    };
    for (const ParseCase& c : cases) {
        // A fresh capture for each case, so each message check sees only what that one parse wrote
        // to standard error.
        StderrCapture err;
        EXPECT_DOUBLE_EQ(parse_value_with_unit(c.text), c.value) << "text '" << c.text << "'";
        if (c.message)
            EXPECT_EQ(err.text(), "Numerical conversion error: " + c.text + " - stod\n");
        else
            EXPECT_EQ(err.text(), "") << "text '" << c.text << "'";
    }
}

TEST(ReplaceAllInPlace, NeverSearchesInsertedText)
{
    // Replacement goes left to right without rescanning what it inserted. So "aa" with a→aa
    // becomes "aaaa" instead of looping, and "aaa" with aa→b becomes "ba". An empty search text
    // leaves the input unchanged.
    struct Case
    {
        std::string text, from, to, expected;
    } const cases[] = {
        {"aa", "a", "aa", "aaaa"}, {"Pin-1 Pin-2", "Pin-", "Pin_", "Pin_1 Pin_2"},
        {"abc", "x", "y", "abc"},  {"abc", "", "y", "abc"},
        {"aaa", "aa", "b", "ba"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        replace_all_in_place(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from << " -> " << c.to;
    }
}

}  // namespace
