/*
 * Tests the adapter properties that bind a component's getter and setter member functions:
 * doubleProp, intProp, boolProp and stringProp. setValStr parses the text and runs the checks
 * before it calls the setter; getValStr and toString call the getter and format its value. Part
 * counts setter calls, so a test can prove that a refused text never reached its setter. Picky
 * refuses values through setters that return bool, and SpecialPart overrides virtual accessors to
 * show dispatch.
 */
#include "properties/propertyAdapters.h"

#include "common/StreamCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A stand-in component with one field of each kind and a setter log.
class Part
{
public:
    virtual ~Part() = default;

    double resistance() const { return m_resistance; }
    void setResistance(double value)
    {
        m_resistance = value;
        // m_sets counts only the resistance and count writes, the two setters the refusal tests
        // watch.
        ++m_sets;
    }
    // A non-const getter, which the adapter still accepts.
    double delay() { return m_delay; }
    void setDelay(double value) { m_delay = value; }
    int count() const { return m_count; }
    void setCount(int value)
    {
        m_count = value;
        ++m_sets;
    }
    bool inverted() const { return m_inverted; }
    void setInverted(bool value) { m_inverted = value; }
    std::string label() const { return m_label; }
    void setLabel(const std::string& value) { m_label = value; }
    // Virtual, so a property bound through a base pointer can be checked for dispatch.
    virtual double threshold() const { return m_threshold; }
    virtual void setThreshold(double value) { m_threshold = value; }

    double m_resistance = 100;
    double m_delay = 3.75e-9;
    int m_count = 5;
    bool m_inverted = true;
    std::string m_label = "say \"hi\"";
    double m_threshold = 2.5;
    int m_sets = 0;
};

class SpecialPart : public Part
{
public:
    // Returns 42 and doubles on set, so the results show which class's functions ran.
    double threshold() const override { return 42; }
    void setThreshold(double value) override { m_threshold = 2 * value; }
};

TEST(DoubleProp, UnitFollowsTheLastUnitWord)
{
    Part part;
    doubleProp<Part> prop("Resistance", "Resistance", "Ω", &part, &Part::resistance, &Part::setResistance, 0, "double");
    EXPECT_TRUE(prop.setValStr("4.7 kΩ"));
    EXPECT_DOUBLE_EQ(part.m_resistance, 4700);
    EXPECT_EQ(prop.getValStr(), "4.7 kΩ");
    EXPECT_EQ(prop.toString(), "4.7 kΩ");
    EXPECT_TRUE(prop.setValStr("10"));
    EXPECT_DOUBLE_EQ(part.m_resistance, 10000);
    // The bare 10 is read in the kΩ now shown, which gives 10000, and it is shown back as "10 kΩ".
    EXPECT_EQ(prop.getValStr(), "10 kΩ");
    EXPECT_DOUBLE_EQ(prop.getValue(), 10000);
}

TEST(DoubleProp, PicosecondDisplayOfSeconds)
{
    Part part;
    doubleProp<Part> prop("Tpd_ps", "Gate Delay", "ps", &part, &Part::delay, &Part::setDelay, 0, "double");
    // The getter gives 3.75e-9 seconds, which shows as 3750 in ps.
    EXPECT_EQ(prop.getValStr(), "3750 ps");
    part.m_delay = 0;
    prop.setValStr("3750");
    EXPECT_DOUBLE_EQ(part.m_delay, 3750e-12);
}

TEST(DoubleProp, FailedConversionKeepsTheValueAndReportsIt)
{
    Part part;
    doubleProp<Part> prop("Resistance", "Resistance", "Ω", &part, &Part::resistance, &Part::setResistance, 0, "double");
    StderrCapture err;
    EXPECT_FALSE(prop.setValStr("1k"));
    EXPECT_EQ(err.text(), "Error converting 1k to double: invalid characters in number\n");
    EXPECT_DOUBLE_EQ(part.m_resistance, 100);
    // m_sets still at 0 shows the setter was never called.
    EXPECT_EQ(part.m_sets, 0);
    EXPECT_EQ(prop.getUnit(), "Ω");
}

TEST(NumericProps, RefuseValuesThatAreNotFinite)
{
    // The owner's id, the property and the text as given; the value and its
    // display unit stay as they were.
    const std::string owner = "Resistor-1";
    // "1e308 T" scales to 1e320 and "-1e300 G" to -1e309, both beyond the double range, so they
    // meet the same refusal as nan and inf.
    for (const std::string text : {"nan", "NaN", "inf", "-inf", "infinity", "1e308 T", "-1e300 G"}) {
        Part part;
        doubleProp<Part> value("Resistance", "Resistance", "Ω", &part, &Part::resistance, &Part::setResistance, 0,
                               "double");
        intProp<Part> count("Num", "Count", "", &part, &Part::count, &Part::setCount, 0, "int");
        // owner is declared outside the loop, so the pointer stays valid for the property's whole
        // life. Only the double property gets an owner, so only its line names Resistor-1.
        value.setOwner(&owner);
        StderrCapture err;
        EXPECT_FALSE(value.setValStr(text)) << text;
        EXPECT_FALSE(count.setValStr(text)) << text;
        EXPECT_EQ(err.text(), "Error: Resistor-1 Resistance: \"" + text + "\" is not a finite number\nError: Num: \""
                                  + text + "\" is not a finite number\n");
        EXPECT_EQ(part.m_sets, 0) << text;
        EXPECT_DOUBLE_EQ(part.m_resistance, 100);
        EXPECT_EQ(part.m_count, 5);
        EXPECT_EQ(value.getUnit(), "Ω") << text;
    }
}

TEST(IntProp, TruncatesTowardZeroAndClamps)
{
    struct Case
    {
        std::string text;
        int value;
    } const cases[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"1 k", 1000},
        {"7", 7},
        {"1e300", std::numeric_limits<int>::max()},
        {"-1e300", std::numeric_limits<int>::min()},
    };
    // Truncation goes toward zero, 2.9 to 2 and -2.9 to -2, and values beyond int are clamped to
    // its limits instead of being refused.
    for (const Case& c : cases) {
        Part part;
        intProp<Part> prop("Num", "Count", "", &part, &Part::count, &Part::setCount, 0, "int");
        EXPECT_TRUE(prop.setValStr(c.text)) << c.text;
        EXPECT_EQ(part.m_count, c.value) << c.text;
    }
}

TEST(IntProp, FailedConversionKeepsTheValue)
{
    Part part;
    intProp<Part> prop("Num", "Count", "", &part, &Part::count, &Part::setCount, 0, "int");
    StderrCapture err;
    EXPECT_FALSE(prop.setValStr("abc"));
    // An int text is converted through double, so the message names double.
    EXPECT_EQ(err.text(), "Error converting abc to double: stod\n");
    EXPECT_EQ(part.m_count, 5);
    EXPECT_EQ(part.m_sets, 0);
}

TEST(IntProp, ShowsInItsUnit)
{
    Part part;
    intProp<Part> prop("Num", "Count", "", &part, &Part::count, &Part::setCount, 0, "int");
    EXPECT_EQ(prop.getValStr(), "5");
    // "1 k" sets 1000 and makes k the shown unit.
    prop.setValStr("1 k");
    EXPECT_EQ(prop.getValStr(), "1 k");
    EXPECT_DOUBLE_EQ(prop.getValue(), 1000);
}

TEST(BoolProp, OnlyExactTrueIsTrue)
{
    struct Case
    {
        std::string text;
        bool value;
    } const cases[] = {{"true", true}, {" true", false}, {"TRUE", false}, {"True", false},
                       {"yes", false}, {"1", false},     {"", false},     {"false", false}};
    for (const Case& c : cases) {
        Part part;
        // The field starts opposite to the expected value, so every case shows a real write.
        part.m_inverted = !c.value;
        boolProp<Part> prop("Inverted", "Inverted", "", &part, &Part::inverted, &Part::setInverted, 0, "bool");
        // Every text is accepted; only the exact lower-case "true" gives true, and anything else,
        // even the empty text, gives false.
        EXPECT_TRUE(prop.setValStr(c.text));
        EXPECT_EQ(part.m_inverted, c.value) << "'" << c.text << "'";
        EXPECT_EQ(prop.getValStr(), c.value ? "true" : "false");
        EXPECT_EQ(prop.toString(), prop.getValStr());
        // A bool property has the numeric value 0 whether it is true or false.
        EXPECT_DOUBLE_EQ(prop.getValue(), 0.0);
    }
}

TEST(StringProp, EscapesOnlyInItemLines)
{
    Part part;
    stringProp<Part> prop("Label", "Label", "", &part, &Part::label, &Part::setLabel, 0, "string");
    EXPECT_EQ(prop.getValStr(), "say \"hi\"");
    // toString escapes the quotes while getValStr does not, and setValStr undoes the escapes on
    // the way in.
    EXPECT_EQ(prop.toString(), "say &#x22;hi&#x22;");
    EXPECT_TRUE(prop.setValStr("a&#x3C;b&#xa;c"));
    EXPECT_EQ(part.m_label, "a<b\nc");
}

TEST(StringProp, NumericValueOfItsText)
{
    Part part;
    stringProp<Part> prop("Label", "Label", "", &part, &Part::label, &Part::setLabel, 0, "string");
    part.m_label = "12abc";
    // The value is the leading number of the text, as strBaseProp::getValue reads it.
    EXPECT_DOUBLE_EQ(prop.getValue(), 12);
    part.m_label = "abc";
    EXPECT_THROW(prop.getValue(), std::invalid_argument);
}

TEST(Adapters, VirtualGetterAndSetterDispatchOnTheActualClass)
{
    SpecialPart special;
    Part* asBase = &special;
    // The member pointers name Part's functions, yet the calls reach SpecialPart's overrides
    // through virtual dispatch.
    std::unique_ptr<comProperty> prop = std::make_unique<doubleProp<Part>>(
        "Input_High_V", "High", "V", asBase, &Part::threshold, &Part::setThreshold, 0, "double");
    prop->setValStr("1.5");
    // 1.5 doubled by SpecialPart's setter gives 3.0, and the getter's fixed 42 is shown in V.
    EXPECT_DOUBLE_EQ(special.m_threshold, 3.0);
    EXPECT_EQ(prop->getValStr(), "42 V");
}

// A setter that returns bool may refuse a value; the property then reports
// that nothing was applied, whatever its kind.
class Picky
{
public:
    // Each setter refuses one kind of value: a level of 0 or less, a count below 0, an empty name,
    // and false.
    double level() const { return m_level; }
    bool setLevel(double value)
    {
        if (value <= 0)
            return false;
        m_level = value;
        return true;
    }
    int count() const { return m_count; }
    bool setCount(int value)
    {
        if (value < 0)
            return false;
        m_count = value;
        return true;
    }
    std::string name() const { return m_name; }
    bool setName(const std::string& value)
    {
        if (value.empty())
            return false;
        m_name = value;
        return true;
    }
    bool locked() const { return m_locked; }
    bool setLocked(bool value)
    {
        if (!value)
            return false;
        m_locked = value;
        return true;
    }
    double m_level = 1;
    int m_count = 1;
    std::string m_name = "a";
    bool m_locked = false;
};

TEST(Adapters, SetterMayRefuseAValue)
{
    Picky picky;
    doubleProp<Picky> level("Level", "Level", "", &picky, &Picky::level, &Picky::setLevel, 0, "double");
    intProp<Picky> count("Count", "Count", "", &picky, &Picky::count, &Picky::setCount, 0, "int");
    stringProp<Picky> name("Name", "Name", "", &picky, &Picky::name, &Picky::setName, 0, "string");
    boolProp<Picky> locked("Locked", "Locked", "", &picky, &Picky::locked, &Picky::setLocked, 0, "bool");
    // Each text parses, so the false comes from the setter's refusal, and every field keeps its
    // first value.
    EXPECT_FALSE(level.setValStr("-1"));
    EXPECT_FALSE(count.setValStr("-3"));
    EXPECT_FALSE(name.setValStr(""));
    EXPECT_FALSE(locked.setValStr("false"));
    EXPECT_DOUBLE_EQ(picky.m_level, 1);
    EXPECT_EQ(picky.m_count, 1);
    EXPECT_EQ(picky.m_name, "a");
    EXPECT_FALSE(picky.m_locked);
    EXPECT_TRUE(level.setValStr("2"));
    EXPECT_TRUE(count.setValStr("3"));
    EXPECT_TRUE(name.setValStr("b"));
    EXPECT_TRUE(locked.setValStr("true"));
    EXPECT_DOUBLE_EQ(picky.m_level, 2);
    EXPECT_EQ(picky.m_count, 3);
    EXPECT_EQ(picky.m_name, "b");
    EXPECT_TRUE(picky.m_locked);
}

TEST(Adapters, ConstructionCallsNeitherGetterNorSetter)
{
    Part part;
    doubleProp<Part> prop("Resistance", "R", "Ω", &part, &Part::resistance, &Part::setResistance, 2, "double");
    // A setter call would have raised m_sets, and none happens while the property is built; flags
    // and type are stored as given.
    EXPECT_EQ(part.m_sets, 0);
    EXPECT_EQ(prop.getFlags(), 2);
    EXPECT_EQ(prop.getType(), "double");
}

}  // namespace
