// The BCD seven-segment display: the state text the host receives for its
// inputs, point and enable, after a stop, and when an LED drives it.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/SevenSegmentBCD.h"
#include "framework/Linkable.h"

namespace {

using namespace part_test;
using namespace logic_parts;

const std::string kId = "7-Seg BCD-1";

// in0 to in3 are the BCD bits from weight 1 up, in4 is the enable and in5 the point.
std::string pin(int k)
{
    return kId + "-in" + std::to_string(k);
}

struct DisplayCase
{
    const char* name;
    std::vector<int> high;  // inputs at 5 V
    const char* text;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name << ": high " << ::testing::PrintToString(c.high);
}

class DisplayStates : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayStates, ShowTheDigitPointAndEnable)
{
    const DisplayCase& k = GetParam();
    std::string text = item("7-Seg BCD", kId, {{"Show_Point_Pin", "true"}, {"Show_Enable_Pin", "true"}});
    for (int i = 0; i < 6; ++i)
        text += rail_on(pin(i));
    PartCircuit c(text);
    c.start();
    for (int i : k.high)
        ASSERT_TRUE(drive(c, pin(i), true));
    c.windows(2);
    // Digit 0 gives "63", and the point adds 128 to give "191". Nine is in0 and in3, 1 + 8, giving
    // "111". A high enable, inverted, blanks the display to "0" whatever the digit.
    EXPECT_EQ(c.get<SevenSegmentBCD>(kId)->getStateText(), k.text);
}

INSTANTIATE_TEST_SUITE_P(SevenSegmentBCD, DisplayStates,
                         ::testing::Values(DisplayCase{"Zero", {}, "63"}, DisplayCase{"Point", {5}, "191"},
                                           DisplayCase{"Nine", {0, 3}, "111"},
                                           DisplayCase{"Fifteen", {0, 1, 2, 3}, "113"},
                                           DisplayCase{"EnableHigh", {0, 4}, "0"}),
                         tarnek_test::named_by(&DisplayCase::name));

TEST(SevenSegmentBCD, IsAnOutputElementWithSixInputsAndTheDefaultsOfAFamily)
{
    PartCircuit c(item("7-Seg BCD", kId));
    auto* display = c.get<SevenSegmentBCD>(kId);
    // The display's own id counts as an output element, but its pin ids do not.
    EXPECT_TRUE(eElement::isOutputId(kId));
    EXPECT_FALSE(eElement::isOutputId(pin(0)));
    ASSERT_EQ(display->getNumInputs(), 6);
    EXPECT_EQ(display->getNumOutputs(), 0);
    EXPECT_TRUE(display->getInPins()[4]->isInverted());
    EXPECT_DOUBLE_EQ(display->getInPins()[0]->getInputHighV(), 2.5);
    // The threshold is 2.5 V, yet the display has no "Input_High_V" property to change it.
    EXPECT_EQ(display->getProperty("Input_High_V"), nullptr);
    EXPECT_EQ(display->getStateText(), "63");
}

TEST(SevenSegmentBCD, AfterAStopTheDisplayIsBlank)
{
    PartCircuit c(item("7-Seg BCD", kId) + rail_on(pin(0), "5"));
    c.start();
    c.windows(2);
    // in0 alone at 5 V is digit 1, shown as "6".
    EXPECT_EQ(c.get<SevenSegmentBCD>(kId)->getStateText(), "6");
    c.stop();
    EXPECT_EQ(c.get<SevenSegmentBCD>(kId)->getStateText(), "0");
}

TEST(SevenSegmentBCD, ShowEnableOffRemovesTheWireAndTheDisplayComesOn)
{
    PartCircuit c(item("7-Seg BCD", kId, {{"Show_Enable_Pin", "true"}}) + rail_on(pin(4), "5"));
    c.start();
    c.windows(2);
    EXPECT_EQ(c.get<SevenSegmentBCD>(kId)->getStateText(), "0");
    // Setting the value it already has keeps the enable's wire.
    ASSERT_TRUE(c.set(kId, "Show_Enable_Pin", "true"));  // unchanged: the wire stays
    EXPECT_NE(c.circuit()->getPin(pin(4))->getConnector(), nullptr);
    ASSERT_TRUE(c.set(kId, "Show_Enable_Pin", "false"));
    EXPECT_EQ(c.circuit()->getPin(pin(4))->getConnector(), nullptr);
    c.stop();
    c.start();
    c.windows(2);
    // With the enable gone, the unwired inputs show digit 0.
    EXPECT_EQ(c.get<SevenSegmentBCD>(kId)->getStateText(), "63");
}

struct LinkCase
{
    double value;
    const char* text;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << "linked value " << c.value;
}

class LinkedValues : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(LinkedValues, ShowTheirDigitOrABlank)
{
    PartCircuit c(item("7-Seg BCD", kId));
    auto* display = c.get<SevenSegmentBCD>(kId);
    // Values below 0 and from 16 up blank the display. Others show their whole part: 9.7 gives
    // digit 9 ("111") and 0.02 gives digit 0.
    display->setLinkedValue(GetParam().value, 0);
    EXPECT_EQ(display->getStateText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(SevenSegmentBCD, LinkedValues,
                         ::testing::Values(LinkCase{-1, "0"}, LinkCase{0.02, "63"}, LinkCase{9.7, "111"},
                                           LinkCase{16, "0"}, LinkCase{1e300, "0"}),
                         tarnek_test::named_by(&LinkCase::value));

// An LED through 220 ohm from a 5 V rail drives the display: its inputs lose
// their wires, and its current (below 1 A) shows the digit 0.
TEST(SevenSegmentBCD, ALinkedLedDrivesItAndItsInputsLoseTheirWires)
{
    PartCircuit c(item("Rail", "Rail-L", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "220"}})
                  + item("Led", "Led-1", {{"Grounded", "true"}, {"Links", kId}}) + wire("Rail-L-outnod", "R-1-lPin")
                  + wire("R-1-rPin", "Led-1-lPin") + item("7-Seg BCD", kId) + rail_on(pin(0), "5"));
    auto* display = c.get<SevenSegmentBCD>(kId);
    // The LED's "Links" property names the display, which records the LED as its link.
    EXPECT_EQ(display->getLinkedTo(), dynamic_cast<Linkable*>(c.get("Led-1")));
    // Linking takes the wire off in0. Its 5 V rail would show "6" if it still acted, so "63" shows
    // that only the LED decides the digit.
    EXPECT_EQ(c.circuit()->getPin(pin(0))->getConnector(), nullptr);
    c.start();
    c.windows(3);
    EXPECT_EQ(display->getStateText(), "63");
}

}  // namespace
