/*
 * Tests how numProp reads and writes numbers with units, how strBaseProp takes a leading number as
 * its value and escapes XML, and the plain comProperty defaults. parseValue reads a number and an
 * optional unit word, makes that word the shown unit and scales the number by it. formatValue
 * writes a value back in the shown unit. Conversion errors go to standard error, which each case
 * captures and compares.
 */
#include "properties/comProperty.h"

#include "common/StreamCapture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

numProp makeNum(const std::string& unit)
{
    // Every table case starts from a fresh property showing the given unit.
    return numProp("Resistance", "Resistance", unit, "double", 0);
}

TEST(NumProp, UnitWordBecomesDisplayUnit)
{
    numProp prop("Resistance", "Resistance", "Ω", "double", 0);
    // 4.7 times the k prefix gives 4700, and kΩ becomes the shown unit.
    EXPECT_DOUBLE_EQ(prop.parseValue("4.7 kΩ"), 4700);
    EXPECT_EQ(prop.getUnit(), "kΩ");
    EXPECT_EQ(prop.formatValue(4700), "4.7 kΩ");
    // A bare number is read in the unit now shown.
    EXPECT_DOUBLE_EQ(prop.parseValue("10"), 10000);
    EXPECT_EQ(prop.getUnit(), "kΩ");
}

struct ParseCase
{
    std::string startUnit;
    std::string text;
    double value;
    std::string unitAfter;
    std::string message;  // expected standard-error text
    bool ok;
};

TEST(NumProp, ParseValueTable)
{
    const std::string invalid = " to double: invalid characters in number\n";
    // Notable rows: "1k" fails because the unit must stand apart from the number, and "5 _V" keeps
    // the unit m and reads 5 as 5e-3. "4.7 k Ω", with two words after the number, keeps Ω and the
    // raw 4.7. Blank text passes as 0, and "0x10" reads as 16.
    const ParseCase cases[] = {
        {"ps", "3750 ps", 3750e-12, "ps", "", true},
        {"ps", "3750", 3750e-12, "ps", "", true},
        {"", "1k", 0, "", "Error converting 1k" + invalid, false},
        {"", "4.7u", 0, "", "Error converting 4.7u" + invalid, false},
        {"", "1 k", 1000, "k", "", true},
        {"", "1 kHz", 1000, "kHz", "", true},
        {"", "10 ms", 0.01, "ms", "", true},
        {"m", "5 _V", 5e-3, "m", "", true},
        {"V", "_V", 0, "V", "Error converting _V to double: stod\n", false},
        {"Ω", "4.7 k Ω", 4.7, "Ω", "", true},
        {"V", "", 0, "V", "", true},
        {"V", "  \t ", 0, "V", "", true},
        // Beyond the double range: the conversion line and the refusal of a
        // number that is not finite; below it only the conversion line.
        {"", "1e999", 0, "",
         "Error converting 1e999 to double: stod\nError: Resistance: \"1e999\" is not a finite number\n", false},
        {"", "1e-999", 0, "", "Error converting 1e-999 to double: stod\n", false},
        {"", "0x10", 16, "", "", true},
        {"", "-2.5e3", -2500, "", "", true},
        // A failed conversion leaves the property untouched, unit included.
        {"Ω", "abc kΩ", 0, "Ω", "Error converting abc to double: stod\n", false},
    };
    for (const ParseCase& c : cases) {
        numProp prop = makeNum(c.startUnit);
        StderrCapture err;
        // ok starts opposite to the expected result, so the check proves parseValue writes it on
        // success and on failure alike.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(prop.parseValue(c.text, &ok), c.value) << "'" << c.text << "'";
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        EXPECT_EQ(prop.getUnit(), c.unitAfter) << "'" << c.text << "'";
        EXPECT_EQ(err.text(), c.message) << "'" << c.text << "'";
    }
}

TEST(NumProp, FormatValueTable)
{
    // Each value is written in the unit given, with six significant digits and an exponent form
    // for very small or large numbers. 3750e-12 in ps gives "3750 ps", and an empty unit adds no
    // blank.
    struct Case
    {
        std::string unit;
        double value;
        std::string text;
    } const cases[] = {
        {"", 4700, "4700"},          {"", 1e-5, "1e-05"},          {"", 1.5e6, "1.5e+06"}, {"s", 0.0001, "0.0001 s"},
        {"ps", 3750e-12, "3750 ps"}, {"", 1234567, "1.23457e+06"}, {"k", 1000, "1 k"},     {"", 0, "0"},
        {"", -0.5, "-0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeNum(c.unit).formatValue(c.value), c.text);
}

TEST(NumProp, ValueWithUnitAlwaysWritesTheBlank)
{
    const numProp prop = makeNum("k");
    // valueWithUnit does not scale by the property's own unit k: 5000 is written as given,
    // followed by V.
    EXPECT_EQ(prop.valueWithUnit(5, ""), "5 ");
    EXPECT_EQ(prop.valueWithUnit(5000, "V"), "5000 V");
}

TEST(NumProp, NumbersIgnoreTheProcessLocale)
{
    // The C locale is switched too, so the C and the C++ number routines both see a comma as the
    // decimal separator.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    numProp prop = makeNum("");
    const double value = prop.parseValue("4.7 k");
    const std::string shown = prop.formatValue(1500);
    // Both locales are put back before the expectations, so a failure leaves no German locale
    // behind.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_DOUBLE_EQ(value, 4700);
    EXPECT_EQ(shown, "1.5 k");
}

class TextProp : public strBaseProp
{
public:
    // Supplies a fixed text so that strBaseProp's own getValue can be exercised.
    explicit TextProp(std::string text) : strBaseProp("Label", "Label", "", "string", 0), m_text(std::move(text)) {}
    std::string getValStr() override { return m_text; }

private:
    std::string m_text;
};

TEST(StrBaseProp, GetValueReadsALeadingNumber)
{
    EXPECT_DOUBLE_EQ(TextProp("12abc").getValue(), 12);
    EXPECT_DOUBLE_EQ(TextProp("  -3.5").getValue(), -3.5);
    // A text with no leading number throws invalid_argument; a number beyond the double range
    // throws out_of_range.
    EXPECT_THROW(TextProp("abc").getValue(), std::invalid_argument);
    EXPECT_THROW(TextProp("").getValue(), std::invalid_argument);
    EXPECT_THROW(TextProp("1e999").getValue(), std::out_of_range);
}

TEST(StrBaseProp, EscapesRoundTrip)
{
    const std::string plain = "line1\nsay \"hi\" a<b=c>d";
    const std::string escaped = strBaseProp::escapeXml(plain);
    // Newline, quote, <, = and > each become an &#x form, with upper-case hex where letters occur.
    EXPECT_EQ(escaped, "line1&#xa;say &#x22;hi&#x22; a&#x3C;b&#x3D;c&#x3E;d");
    EXPECT_EQ(strBaseProp::unescapeXml(escaped), plain);
}

TEST(StrBaseProp, OnlyTheFiveExactEntitiesAreUnescaped)
{
    // Only the exact spellings escapeXml writes are undone, so &amp;, the lower-case &#x3c; and
    // the upper-case &#xA; stay as they are.
    EXPECT_EQ(strBaseProp::unescapeXml("&amp;"), "&amp;");
    EXPECT_EQ(strBaseProp::unescapeXml("&#x3c;"), "&#x3c;");
    EXPECT_EQ(strBaseProp::unescapeXml("&#xA;"), "&#xA;");
    EXPECT_EQ(strBaseProp::escapeXml("a&b\r"), "a&b\r");
    // A text already holding an entity form does not survive a round trip.
    EXPECT_EQ(strBaseProp::unescapeXml(strBaseProp::escapeXml("&#x22;")), "\"");
}

TEST(ComProperty, BaseBehaviour)
{
    comProperty prop("Id", "Caption", "V", "double", 0x1FF);
    EXPECT_EQ(prop.getName(), "Id");
    EXPECT_EQ(prop.getCaption(), "Caption");
    EXPECT_EQ(prop.getUnit(), "V");
    EXPECT_EQ(prop.getType(), "double");
    // Only the low eight bits of 0x1FF are kept.
    EXPECT_EQ(prop.getFlags(), 0xFF);
    EXPECT_EQ(prop.getValStr(), "0.0");
    EXPECT_EQ(prop.toString(), "0.0");
    EXPECT_DOUBLE_EQ(prop.getValue(), 0.0);
    // The base property stores no value, so setting reports failure and the text stays "0.0".
    EXPECT_FALSE(prop.setValStr("5"));
}

}  // namespace
