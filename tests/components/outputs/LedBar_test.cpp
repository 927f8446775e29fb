// The LED bar: its LEDs on its own pins, size changes that keep the LEDs
// at the front with their wires, the shared settings, the bounds, the
// records the host receives and removal.

#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/LedBar.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

std::string ledId(int i, const std::string& bar = "LedBar-1")
{
    return bar + "-led" + std::to_string(i);
}

// Every LED fed from a 5 V rail through 220 Ω, every cathode to ground:
// Rail-i and R-i to the anode of LED i (a pin takes one wire).
std::string fedBar(int size, const Attributes& bar = {}, const std::string& barId = "LedBar-1")
{
    Attributes attributes = bar;
    attributes.insert(attributes.begin(), {"Size", std::to_string(size)});
    std::string text = item("LedBar", barId, attributes);
    for (int i = 0; i < size; ++i) {
        const std::string n = std::to_string(i);
        text += item("Rail", "Rail-" + n, {{"Voltage", "5"}}) + item("Resistor", "R-" + n, {{"Resistance", "220"}})
                + item("Ground", "Ground-" + n) + wire("Rail-" + n + "-outnod", "R-" + n + "-lPin")
                + wire("R-" + n + "-rPin", ledId(i, barId) + "-pinP")
                + wire(ledId(i, barId) + "-pinN", "Ground-" + n + "-Gnd");
    }
    return text;
}

TEST(LedBar, NewBarHasEightLedsOnSixteenPins)
{
    PartCircuit c(item("LedBar", "LedBar-4"));
    LedBar* bar = c.get<LedBar>("LedBar-4");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getSize(), 8);
    ASSERT_EQ(bar->getPins().size(), 16u);
    for (int i = 0; i < 8; ++i) {
        LedSmd* led = bar->getLed(i);
        const std::string id = ledId(i, "LedBar-4");
        EXPECT_EQ(led->Component::getId(), id);
        EXPECT_EQ(led->getItemType(), "LEDSMD");
        EXPECT_EQ(bar->getPins()[2 * static_cast<std::size_t>(i)]->getId(), id + "-pinP");
        EXPECT_EQ(bar->getPins()[2 * static_cast<std::size_t>(i) + 1]->getId(), id + "-pinN");
        EXPECT_EQ(led->getEpin(0), bar->getPins()[2 * static_cast<std::size_t>(i)]);
        EXPECT_EQ(led->getEpin(1), bar->getPins()[2 * static_cast<std::size_t>(i) + 1]);
        EXPECT_DOUBLE_EQ(led->getRes(), 0.6);
    }
    EXPECT_EQ(c.prop("LedBar-4", "Color"), "Yellow");
    EXPECT_EQ(bar->getEnumValues("Color").size(), 7u);
}

struct SizeCase
{
    const char* text;
    bool applied;
    int size;
    const char* line;  // what the error stream holds afterwards
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << "Size \"" << c.text << "\"";
}

class LedBarSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(LedBarSize, BelowOneGivesOneAboveTheBoundIsRefused)
{
    const SizeCase& k = GetParam();
    PartCircuit c(item("LedBar", "LedBar-1"));
    StderrCapture err;
    EXPECT_EQ(c.set("LedBar-1", "Size", k.text), k.applied);
    EXPECT_EQ(c.get<LedBar>("LedBar-1")->getSize(), k.size);
    EXPECT_EQ(c.get<LedBar>("LedBar-1")->getPins().size(), 2u * static_cast<std::size_t>(k.size));
    EXPECT_EQ(err.text(), k.line);
}

INSTANTIATE_TEST_SUITE_P(
    LedBar, LedBarSize,
    ::testing::Values(SizeCase{"0", true, 1, ""}, SizeCase{"-3", true, 1, ""}, SizeCase{"8", true, 8, ""},
                      SizeCase{"64", true, 64, ""},
                      SizeCase{"65", false, 8, "Error: LedBar-1 Size: \"65\" is more than 64\n"},
                      SizeCase{"1e10", false, 8, "Error: LedBar-1 Size: \"2147483647\" is more than 64\n"},
                      SizeCase{"nan", false, 8, "Error: LedBar-1 Size: \"nan\" is not a finite number\n"}),
    tarnek_test::named_by(&SizeCase::text));

// LEDs 0 to 7 keep their pins and wires; LEDs 8 and 9 come with LED 0's
// settings and their colour's forward voltage.
TEST(LedBar, GrowingKeepsTheWiresAndCopiesTheSettingsOfLedZero)
{
    PartCircuit c(fedBar(8, {{"Color", "Red"}}));
    LedBar* bar = c.get<LedBar>("LedBar-1");
    ASSERT_TRUE(c.set("LedBar-1", "Threshold", "2.0"));
    ASSERT_TRUE(c.set("LedBar-1", "MaxCurrent", "0.05"));
    ASSERT_TRUE(c.set("LedBar-1", "Resistance", "1.5"));
    ASSERT_TRUE(c.set("LedBar-1", "Size", "10"));
    ASSERT_EQ(bar->getSize(), 10);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(wired(c, ledId(i) + "-pinP")) << i;
        EXPECT_TRUE(wired(c, ledId(i) + "-pinN")) << i;
    }
    for (int i = 8; i < 10; ++i) {
        LedSmd* led = bar->getLed(i);
        EXPECT_FALSE(wired(c, ledId(i) + "-pinP")) << i;
        EXPECT_EQ(led->getColor(), "Red");
        EXPECT_DOUBLE_EQ(led->getThreshold(), 1.8);
        EXPECT_DOUBLE_EQ(led->getMaxCur(), 0.05);
        EXPECT_DOUBLE_EQ(led->getRes(), 1.5);
    }
    EXPECT_DOUBLE_EQ(bar->getLed(0)->getThreshold(), 2.0);
}

// LEDs 3 to 7 go with their pins and the wires on them (ungrounded first);
// the far ends of those wires are free again. Grown back, the new pins
// have no wires.
TEST(LedBar, ShrinkingDeletesTheLastLedsWithTheirPinsAndWires)
{
    PartCircuit c(fedBar(8, {{"Grounded", "true"}}));
    LedBar* bar = c.get<LedBar>("LedBar-1");
    ASSERT_TRUE(bar->isGrounded());
    ASSERT_TRUE(c.set("LedBar-1", "Size", "3"));
    ASSERT_EQ(bar->getSize(), 3);
    EXPECT_EQ(bar->getPins().size(), 6u);
    for (int i = 0; i < 8; ++i) {
        const bool kept = i < 3;
        EXPECT_EQ(c.circuit()->getPin(ledId(i) + "-pinP") != nullptr, kept) << i;
        EXPECT_EQ(wired(c, ledId(i) + "-pinP"), kept) << i;
        EXPECT_EQ(wired(c, "R-" + std::to_string(i) + "-rPin"), kept) << i;
    }
    EXPECT_EQ(elements_named(c.sim(), "LedBar-1-led"), 3);

    ASSERT_TRUE(c.set("LedBar-1", "Size", "5"));
    EXPECT_TRUE(bar->getLed(4)->isGrounded());
    EXPECT_FALSE(wired(c, ledId(4) + "-pinP"));
    EXPECT_FALSE(wired(c, ledId(4) + "-pinN"));
    EXPECT_TRUE(wired(c, ledId(2) + "-pinP"));
}

// Every write goes to all LEDs; the reads come from LED 0. The last of
// "Threshold" and "Color" wins.
TEST(LedBar, SettingsGoToEveryLed)
{
    PartCircuit c(item("LedBar", "LedBar-1", {{"Size", "4"}}));
    LedBar* bar = c.get<LedBar>("LedBar-1");
    ASSERT_TRUE(c.set("LedBar-1", "Threshold", "2.2"));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(bar->getLed(i)->getThreshold(), 2.2) << i;
    ASSERT_TRUE(c.set("LedBar-1", "Color", "Blue"));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(bar->getLed(i)->getThreshold(), 3.6) << i;
    EXPECT_DOUBLE_EQ(c.value("LedBar-1", "Threshold"), 3.6);
    EXPECT_EQ(c.prop("LedBar-1", "Color"), "Blue");
    ASSERT_TRUE(c.set("LedBar-1", "Color", "Magenta"));
    EXPECT_EQ(c.prop("LedBar-1", "Color"), "Yellow");
    ASSERT_TRUE(c.set("LedBar-1", "Resistance", "0"));
    EXPECT_DOUBLE_EQ(bar->getLed(3)->getRes(), 0.1);
}

// The LED element refuses a maximum current of zero or less, so the bar
// refuses it before any LED changes.
TEST(LedBar, MaxCurrentOfZeroOrLessIsRefusedBeforeAnyLedChanges)
{
    PartCircuit c(item("LedBar", "LedBar-1", {{"Size", "3"}}));
    LedBar* bar = c.get<LedBar>("LedBar-1");
    for (const auto& [text, reason] : {std::pair{"0", "is not above 0"}, std::pair{"-0.02", "is not above 0"},
                                       std::pair{"nan", "is not a finite number"}}) {
        StderrCapture err;
        EXPECT_FALSE(c.set("LedBar-1", "MaxCurrent", text)) << text;
        EXPECT_EQ(err.text(), "Error: LedBar-1 MaxCurrent: \"" + std::string(text) + "\" " + reason + "\n");
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(bar->getLed(i)->getMaxCur(), 0.03) << text;
    }
}

// A red bar through 220 Ω from 5 V: (5 - 1.8) / 220.6 A of 30 mA gives 177.
TEST(LedBar, EveryLedOfABarWithLedInItsIdReports)
{
    PartCircuit c(fedBar(3, {{"Color", "Red"}}));
    c.start();
    c.windows(5);
    EXPECT_EQ(record_names(c.sim()), (std::set<std::string>{ledId(0), ledId(1), ledId(2)}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(latest_text(c.sim(), ledId(i)), "177") << i;
}

TEST(LedBar, BarWithoutAnOutputIdConductsAndReportsNothing)
{
    PartCircuit c(fedBar(3, {{"Color", "Red"}}, "Bar-1"));
    c.start();
    c.windows(5);
    EXPECT_EQ(c.get<LedBar>("Bar-1")->getLed(1)->getStateText(), "177");
    EXPECT_TRUE(record_names(c.sim()).empty());
}

// A size change stops the run, also to the present size; a refused size
// leaves it running.
TEST(LedBar, SizeChangeStopsARunARefusedOneDoesNot)
{
    for (const char* size : {"4", "3"}) {
        PartCircuit c(fedBar(3));
        c.start();
        c.windows(2);
        StdoutCapture out;
        StderrCapture err;
        EXPECT_FALSE(c.set("LedBar-1", "Size", "65"));
        EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
        EXPECT_TRUE(c.set("LedBar-1", "Size", size));
        EXPECT_EQ(c.sim()->simState(), Simulator::kStopped) << size;
    }
}

TEST(LedBar, RemovalLeavesNoElementInTheSimulator)
{
    PartCircuit c(fedBar(3));
    c.start();
    c.windows(2);
    ASSERT_EQ(elements_named(c.sim(), "LedBar-1"), 3);
    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<LedBar>("LedBar-1"));
    }
    EXPECT_EQ(c.circuit()->getComponent("LedBar-1"), nullptr);
    EXPECT_EQ(elements_named(c.sim(), "LedBar-1"), 0);
    EXPECT_FALSE(wired(c, "R-0-rPin"));
    c.circuit()->deleteRemoved();
    EXPECT_TRUE(record_names(c.sim()).empty());
}

}  // namespace
