// Numbers beyond the double range given to a resistor or a capacitor, in the
// circuit text and as a host update: the conversion line, then the refusal
// line naming the item, the property and the text; the value stays.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"

namespace {

using namespace part_test;

struct OverflowCase
{
    const char* name;
    const char* type;
    const char* property;
    const char* text;
    bool fromCircuitText;  // else a host update
    double kept;           // the value the part keeps, in base units
};

void PrintTo(const OverflowCase& o, std::ostream* os)
{
    *os << o.name;
}

class OverflowingNumbers : public ::testing::TestWithParam<OverflowCase>
{
};

TEST_P(OverflowingNumbers, AreRefusedWithTheConversionAndTheRefusalLine)
{
    const OverflowCase& o = GetParam();
    const std::string text = o.text;
    const std::string lines = "Error converting " + text.substr(0, text.find(' ')) + " to double: stod\nError: Part-1 "
                              + o.property + ": \"" + text + "\" is not a finite number\n";
    if (o.fromCircuitText) {
        PartCircuit c(item(o.type, "Part-1", {{o.property, o.text}}));
        EXPECT_NE(c.loadErrors().find(lines), std::string::npos) << c.loadErrors();
        EXPECT_DOUBLE_EQ(c.value("Part-1", o.property), o.kept);
        return;
    }
    PartCircuit c(item(o.type, "Part-1"));
    StderrCapture err;
    EXPECT_FALSE(c.set("Part-1", o.property, o.text));
    EXPECT_EQ(err.text(), lines);
    EXPECT_DOUBLE_EQ(c.value("Part-1", o.property), o.kept);
}

// The defaults: 100 ohm, 10 uF.
INSTANTIATE_TEST_SUITE_P(
    Passive, OverflowingNumbers,
    ::testing::Values(OverflowCase{"ResistorTextNegative", "Resistor", "Resistance", "-1e309", true, 100},
                      OverflowCase{"ResistorTextWithUnit", "Resistor", "Resistance", "1e999 k", true, 100},
                      OverflowCase{"ResistorUpdateNegative", "Resistor", "Resistance", "-1e309", false, 100},
                      OverflowCase{"ResistorUpdateWithUnit", "Resistor", "Resistance", "1e999 k", false, 100},
                      OverflowCase{"CapacitorTextNegative", "Capacitor", "Capacitance", "-1e309", true, 1e-5},
                      OverflowCase{"CapacitorTextWithUnit", "Capacitor", "Capacitance", "1e999 k", true, 1e-5},
                      OverflowCase{"CapacitorUpdateNegative", "Capacitor", "Capacitance", "-1e309", false, 1e-5},
                      OverflowCase{"CapacitorUpdateWithUnit", "Capacitor", "Capacitance", "1e999 k", false, 1e-5}),
    tarnek_test::named_by(&OverflowCase::name));

}  // namespace
