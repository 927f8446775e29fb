// The seven-segment display: segment pins shared by every digit, a common
// pin and eight LEDs per digit, the state text of all segment brightnesses,
// digits added and removed, the settings and their floors, the common-anode
// wiring after a restart, the records the host receives and removal.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/SevenSegment.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

const char* const kSegmentPins[8] = {"a", "b", "c", "d", "e", "f", "g", "dot"};

// Segments b and c each fed from 5 V through 220 Ω, the common pin of
// digit 0 grounded (swap `fed` and `grounded` ends for a common anode).
std::string fedDisplay(const Attributes& display = {}, const std::string& id = "Seven Segment-1")
{
    std::string text =
        item("Seven Segment", id, display) + item("Ground", "Ground-1") + wire(id + "-pin_commona", "Ground-1-Gnd");
    for (const char* segment : {"b", "c"}) {
        const std::string n = segment;
        text += item("Rail", "Rail-" + n, {{"Voltage", "5"}}) + item("Resistor", "R-" + n, {{"Resistance", "220"}})
                + wire("Rail-" + n + "-outnod", "R-" + n + "-lPin") + wire("R-" + n + "-rPin", id + "-pin_" + n);
    }
    return text;
}

TEST(SevenSegment, NewDisplayHasOneDigitOfEightYellowLeds)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1"));
    SevenSegment* display = c.get<SevenSegment>("Seven Segment-1");
    ASSERT_NE(display, nullptr);
    const std::vector<Pin*> pins = display->getPins();
    ASSERT_EQ(pins.size(), 9u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(pins[static_cast<std::size_t>(k)]->getId(), std::string("Seven Segment-1-pin_") + kSegmentPins[k]);
        EXPECT_EQ(display->getEpin(k), pins[static_cast<std::size_t>(k)]);
        LedSmd* led = display->getLed(0, k);
        EXPECT_EQ(led->Component::getId(), std::string("Seven Segment-1-led_") + static_cast<char>('a' + k));
        EXPECT_EQ(led->getItemType(), "LEDSMD");
        EXPECT_DOUBLE_EQ(led->getRes(), 1.0);
        EXPECT_DOUBLE_EQ(led->getMaxCur(), 0.02);
        EXPECT_DOUBLE_EQ(led->getThreshold(), 2.4);
        EXPECT_EQ(led->getColor(), "Yellow");
    }
    EXPECT_EQ(pins[8]->getId(), "Seven Segment-1-pin_commona");
    EXPECT_EQ(c.prop("Seven Segment-1", "CommonCathode"), "true");
    EXPECT_EQ(display->getStateText(), " 0 0 0 0 0 0 0 0");
}

// (5 - 2.4) V over 221 Ω of 20 mA: 195; green at 3.5 V: 148.
TEST(SevenSegment, FedSegmentsShowInTheStateText)
{
    PartCircuit c(fedDisplay());
    c.start();
    c.windows(5);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 195 195 0 0 0 0 0");
    ASSERT_TRUE(c.set("Seven Segment-1", "Color", "Green"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(3);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 148 148 0 0 0 0 0");
    EXPECT_DOUBLE_EQ(c.value("Seven Segment-1", "Threshold"), 2.4);
}

// Two digits, the second's common pin open: 16 numbers, the second digit
// dark.
TEST(SevenSegment, TwoDigitsSendSixteenNumbers)
{
    PartCircuit c(fedDisplay({{"NumDisplays", "2"}}));
    c.start();
    c.windows(5);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 195 195 0 0 0 0 0 0 0 0 0 0 0 0 0");
}

struct CountCase
{
    const char* text;
    bool applied;
    int count;
    const char* line = "";  // what the error stream holds afterwards
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << "NumDisplays \"" << c.text << "\"";
}

class SevenSegmentCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(SevenSegmentCount, BelowOneGivesOneAboveTwentySixIsRefused)
{
    const CountCase& k = GetParam();
    PartCircuit c(item("Seven Segment", "Seven Segment-1"));
    SevenSegment* display = c.get<SevenSegment>("Seven Segment-1");
    StderrCapture err;
    EXPECT_EQ(c.set("Seven Segment-1", "NumDisplays", k.text), k.applied);
    EXPECT_EQ(display->getNumDisplays(), k.count);
    EXPECT_EQ(display->getPins().size(), 8u + static_cast<std::size_t>(k.count));
    EXPECT_EQ(elements_named(c.sim(), "Seven Segment-1-led_"), 8 * k.count);
    EXPECT_EQ(err.text(), k.line);
}

INSTANTIATE_TEST_SUITE_P(
    SevenSegment, SevenSegmentCount,
    ::testing::Values(CountCase{"0", true, 1}, CountCase{"-3", true, 1}, CountCase{"3", true, 3},
                      CountCase{"26", true, 26},
                      CountCase{"27", false, 1, "Error: Seven Segment-1 NumDisplays: \"27\" is more than 26\n"},
                      CountCase{"1e10", false, 1,
                                "Error: Seven Segment-1 NumDisplays: \"2147483647\" is more than 26\n"}),
    tarnek_test::named_by(&CountCase::text));

// The last digit's common pin is "-pin_commonz".
TEST(SevenSegment, TwentySixDigitsEndAtCommonZ)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1", {{"NumDisplays", "26"}}));
    EXPECT_NE(c.circuit()->getPin("Seven Segment-1-pin_commonz"), nullptr);
    EXPECT_EQ(c.get<SevenSegment>("Seven Segment-1")->getStateText().size(), 2u * 8 * 26);
}

// 3 -> 1 deletes commonb and commonc with their wires and 16 LEDs; the
// segment pins and digit 0 keep theirs.
TEST(SevenSegment, ShrinkingDeletesTheCommonPinsAndLedsOfTheLastDigits)
{
    PartCircuit c(fedDisplay({{"NumDisplays", "3"}}) + item("Ground", "Ground-b") + item("Ground", "Ground-c")
                  + wire("Seven Segment-1-pin_commonb", "Ground-b-Gnd")
                  + wire("Seven Segment-1-pin_commonc", "Ground-c-Gnd"));
    ASSERT_TRUE(wired(c, "Seven Segment-1-pin_commonc"));
    ASSERT_TRUE(c.set("Seven Segment-1", "NumDisplays", "1"));
    EXPECT_EQ(c.circuit()->getPin("Seven Segment-1-pin_commonb"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Seven Segment-1-pin_commonc"), nullptr);
    EXPECT_FALSE(wired(c, "Ground-b-Gnd"));
    EXPECT_FALSE(wired(c, "Ground-c-Gnd"));
    EXPECT_TRUE(wired(c, "Seven Segment-1-pin_commona"));
    EXPECT_TRUE(wired(c, "Seven Segment-1-pin_b"));
    EXPECT_EQ(elements_named(c.sim(), "Seven Segment-1-led_"), 8);
    c.start();
    c.windows(5);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 195 195 0 0 0 0 0");
}

// Setting the present count does nothing and keeps a run going; another
// count stops it and adds the digits.
TEST(SevenSegment, CountChangeStopsARun)
{
    PartCircuit c(fedDisplay());
    c.start();
    c.windows(2);
    StdoutCapture out;
    ASSERT_TRUE(c.set("Seven Segment-1", "NumDisplays", "1"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    ASSERT_TRUE(c.set("Seven Segment-1", "NumDisplays", "3"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_NE(c.circuit()->getPin("Seven Segment-1-pin_commonb"), nullptr);
    EXPECT_NE(c.circuit()->getPin("Seven Segment-1-pin_commonc"), nullptr);
    EXPECT_EQ(elements_named(c.sim(), "Seven Segment-1-led_"), 24);
}

// A colour sets the LEDs' forward voltage, not the stored one; a later
// count change puts the stored value back on every LED, old and new.
TEST(SevenSegment, CountChangePutsTheStoredForwardVoltageBack)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1"));
    SevenSegment* display = c.get<SevenSegment>("Seven Segment-1");
    ASSERT_TRUE(c.set("Seven Segment-1", "Color", "Red"));
    EXPECT_DOUBLE_EQ(display->getLed(0, 3)->getThreshold(), 1.8);
    EXPECT_DOUBLE_EQ(c.value("Seven Segment-1", "Threshold"), 2.4);
    ASSERT_TRUE(c.set("Seven Segment-1", "NumDisplays", "2"));
    for (int d = 0; d < 2; ++d) {
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(display->getLed(d, k)->getColor(), "Red");
            EXPECT_DOUBLE_EQ(display->getLed(d, k)->getThreshold(), 2.4);
        }
    }
}

class SevenSegmentFloors : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(SevenSegmentFloors, ValuesBelowTheFloorTakeTheDefault)
{
    const SettingCase& k = GetParam();
    PartCircuit c(item("Seven Segment", "Seven Segment-1"));
    ASSERT_TRUE(c.set("Seven Segment-1", k.property, k.value));
    EXPECT_DOUBLE_EQ(c.value("Seven Segment-1", k.property), k.stored);
    EXPECT_DOUBLE_EQ(led_setting(c.get<SevenSegment>("Seven Segment-1")->getLed(0, 7), k.property), k.stored);
}

INSTANTIATE_TEST_SUITE_P(SevenSegment, SevenSegmentFloors,
                         ::testing::Values(SettingCase{"Threshold", "0", 2.4}, SettingCase{"Threshold", "1.9", 1.9},
                                           SettingCase{"MaxCurrent", "-1", 0.02},
                                           SettingCase{"MaxCurrent", "0.01", 0.01}, SettingCase{"Resistance", "0", 1.0},
                                           SettingCase{"Resistance", "5", 5.0}),
                         setting_name);

TEST(SevenSegment, ValuesThatAreNoFiniteNumberAreRefused)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1"));
    expect_non_finite_refused(c, "Seven Segment-1", {"Threshold", "MaxCurrent", "Resistance", "NumDisplays"});
}

// Fed from the common pin to segment b: dark as common cathode, lit after
// "CommonCathode" false (which stops the run) and a restart.
TEST(SevenSegment, CommonAnodeLightsFromTheCommonPin)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1") + item("Rail", "Rail-1", {{"Voltage", "5"}})
                  + item("Resistor", "R-1", {{"Resistance", "220"}}) + item("Ground", "Ground-1")
                  + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "Seven Segment-1-pin_commona")
                  + wire("Seven Segment-1-pin_b", "Ground-1-Gnd"));
    c.start();
    c.windows(5);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 0 0 0 0 0 0 0");
    {
        StdoutCapture out;
        ASSERT_TRUE(c.set("Seven Segment-1", "CommonCathode", "false"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    c.start();
    c.windows(5);
    EXPECT_EQ(latest_text(c.sim(), "Seven Segment-1"), " 0 195 0 0 0 0 0 0");
}

// "Seven Segment-1" reports once, its segments not ("led" in their ids);
// "Display-1" not at all; "LedDisplay-1" for itself and every segment.
TEST(SevenSegment, WhichIdsReport)
{
    PartCircuit c(item("Seven Segment", "Seven Segment-1") + item("Seven Segment", "Display-1")
                  + item("Seven Segment", "LedDisplay-1"));
    EXPECT_EQ(record_count(c.sim(), "Seven Segment-1"), 1);
    std::set<std::string> expected{"Seven Segment-1", "LedDisplay-1"};
    for (char k = 'a'; k <= 'h'; ++k)
        expected.insert(std::string("LedDisplay-1-led_") + k);
    EXPECT_EQ(record_names(c.sim()), expected);
}

TEST(SevenSegment, RemovalLeavesNoElementInTheSimulator)
{
    PartCircuit c(fedDisplay({{"NumDisplays", "2"}}));
    c.start();
    c.windows(2);
    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<SevenSegment>("Seven Segment-1"));
    }
    EXPECT_EQ(c.circuit()->getComponent("Seven Segment-1"), nullptr);
    EXPECT_EQ(elements_named(c.sim(), "Seven Segment-1-"), 0);
    EXPECT_FALSE(wired(c, "Ground-1-Gnd"));
    EXPECT_TRUE(wired(c, "R-b-rPin"));  // the segment pins stay with the display until it goes
    c.circuit()->deleteRemoved();
    EXPECT_EQ(elements_named(c.sim(), "Seven Segment-1"), 0);
    EXPECT_TRUE(record_names(c.sim()).empty());
}

}  // namespace
