// The RGB LED: three colour elements on one common pin, their settings and
// floors, brightness and overload flags, the common-anode wiring after a
// restart, the records the host receives and removal.

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/LedRgb.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

// A rail of `volts` through `ohms` on pin `fed`, pin `grounded` to ground.
std::string fedRgb(const std::string& fed, const std::string& grounded, const std::string& volts = "5",
                   const std::string& ohms = "220", const Attributes& rgb = {})
{
    return item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Resistor", "R-1", {{"Resistance", ohms}})
           + item("LedRgb", "LedRgb-1", rgb) + item("Ground", "Ground-1") + wire("Rail-1-outnod", "R-1-lPin")
           + wire("R-1-rPin", "LedRgb-1-" + fed) + wire("LedRgb-1-" + grounded, "Ground-1-Gnd");
}

// trunc(255 x sqrt(I / Imax)) with I = (V - Vf) / (R + 0.6).
std::uint32_t brightness_for(double volts, double ohms, double threshold, double maxCurrent = 0.03)
{
    return static_cast<std::uint32_t>(255 * std::sqrt((volts - threshold) / (ohms + 0.6) / maxCurrent));
}

TEST(LedRgb, NewRgbLedHasFourPinsAndThreeColourElements)
{
    PartCircuit c(item("LedRgb", "LedRgb-2"));
    LedRgb* rgb = c.get<LedRgb>("LedRgb-2");
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->getPins().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rgb->getPins()[static_cast<std::size_t>(i)]->getId(), "LedRgb-2-Pin" + std::to_string(i));
        EXPECT_EQ(rgb->getPins()[static_cast<std::size_t>(i)]->getIndex(), 0);
    }
    EXPECT_EQ(c.prop("LedRgb-2", "CommonCathode"), "true");
    const double thresholds[3] = {2.4, 3.5, 3.5};
    const char* names[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        eLed* led = rgb->colour(i);
        EXPECT_EQ(led->getId(), "LedRgb-2_Led" + std::to_string(i));
        EXPECT_EQ(led->getEpin(0)->getId(), led->getId() + "-ePin0");
        EXPECT_EQ(led->getEpin(1)->getId(), led->getId() + "-ePin1");
        EXPECT_EQ(led->getEpin(1)->getIndex(), 1);
        EXPECT_DOUBLE_EQ(c.value("LedRgb-2", std::string("Threshold_") + names[i]), thresholds[i]);
        EXPECT_DOUBLE_EQ(c.value("LedRgb-2", std::string("MaxCurrent_") + names[i]), 0.03);
        EXPECT_DOUBLE_EQ(c.value("LedRgb-2", std::string("Resistance_") + names[i]), 0.6);
    }
}

// One group "Electric": the common-cathode flag, then per colour a heading
// row and its three settings. A heading ignores writes.
TEST(LedRgb, PropertyGroupWithHeadingRows)
{
    PartCircuit c(item("LedRgb", "LedRgb-1"));
    const std::vector<propGroup>& groups = c.get<LedRgb>("LedRgb-1")->getPropGroups();
    ASSERT_EQ(groups.back().name, "Electric");
    std::vector<std::string> rows;
    for (comProperty* property : groups.back().properties)
        rows.push_back(property->getName().empty() ? property->getCaption() : property->getName());
    EXPECT_EQ(rows, (std::vector<std::string>{"CommonCathode", "Red:", "Threshold_R", "MaxCurrent_R", "Resistance_R",
                                              "Green:", "Threshold_G", "MaxCurrent_G", "Resistance_G",
                                              "Blue:", "Threshold_B", "MaxCurrent_B", "Resistance_B"}));
    comProperty* heading = groups.back().properties[1];
    EXPECT_FALSE(heading->setValStr("1"));
    EXPECT_EQ(heading->getValStr(), "0.0");
}

// The colour a property names by its last letter.
int colour_of(const std::string& property)
{
    return property.back() == 'R' ? LedRgb::kRed : property.back() == 'G' ? LedRgb::kGreen : LedRgb::kBlue;
}

class LedRgbFloors : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(LedRgbFloors, ValuesBelowTheFloorAreRaised)
{
    const SettingCase& k = GetParam();
    PartCircuit c(item("LedRgb", "LedRgb-1"));
    ASSERT_TRUE(c.set("LedRgb-1", k.property, k.value));
    EXPECT_DOUBLE_EQ(c.value("LedRgb-1", k.property), k.stored);
    EXPECT_DOUBLE_EQ(led_setting(c.get<LedRgb>("LedRgb-1")->colour(colour_of(k.property)), k.property), k.stored);
}

INSTANTIATE_TEST_SUITE_P(
    LedRgb, LedRgbFloors,
    ::testing::Values(SettingCase{"Threshold_G", "0", 1e-6}, SettingCase{"Threshold_R", "-2", 1e-6},
                      SettingCase{"Threshold_R", "1.9", 1.9}, SettingCase{"MaxCurrent_B", "-1", 1e-6},
                      SettingCase{"MaxCurrent_R", "0", 1e-6}, SettingCase{"MaxCurrent_G", "0.02", 0.02},
                      SettingCase{"Resistance_R", "0", 1e-14}, SettingCase{"Resistance_B", "10", 10}),
    setting_name);

TEST(LedRgb, ValuesThatAreNoFiniteNumberAreRefused)
{
    PartCircuit c(item("LedRgb", "LedRgb-1"));
    expect_non_finite_refused(c, "LedRgb-1", {"Threshold_G", "MaxCurrent_B", "Resistance_R"});
}

// Red fed through 220 Ω from 5 V with common cathode: red lights, green and
// blue stay dark. A new forward voltage takes effect in the steady circuit
// without any node change.
TEST(LedRgb, RedLightsAndFollowsANewForwardVoltage)
{
    PartCircuit c(fedRgb("Pin0", "Pin3"));
    LedRgb* rgb = c.get<LedRgb>("LedRgb-1");
    c.start();
    c.windows(5);
    EXPECT_EQ(rgb->colour(LedRgb::kRed)->getStateText(), std::to_string(brightness_for(5, 220, 2.4)));  // 159
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1_Led0"), "159");
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1_Led1"), "0");
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1_Led2"), "0");
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1"), "");

    ASSERT_TRUE(c.set("LedRgb-1", "Threshold_R", "1.8"));
    c.windows(3);
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1_Led0"), std::to_string(brightness_for(5, 220, 1.8)));  // 177
    ASSERT_TRUE(c.set("LedRgb-1", "MaxCurrent_R", "0.06"));
    c.windows(3);
    EXPECT_EQ(latest_text(c.sim(), "LedRgb-1_Led0"), std::to_string(brightness_for(5, 220, 1.8, 0.06)));
}

struct OverloadCase
{
    int colour;    // the one colour driven
    double ratio;  // of its maximum current
    bool first;
    bool second;
};

const char* colour_name(int colour)
{
    return colour == LedRgb::kRed ? "Red" : colour == LedRgb::kGreen ? "Green" : "Blue";
}

void PrintTo(const OverloadCase& c, std::ostream* os)
{
    *os << colour_name(c.colour) << " at " << c.ratio << " of its maximum current";
}

class LedRgbOverload : public ::testing::TestWithParam<OverloadCase>
{
};

// Only the colour's pin driven, through 100 Ω: V = Vf + ratio x 0.03 x
// 100.6, with Vf 2.4 V for red and 3.5 V for green and blue.
TEST_P(LedRgbOverload, FlagsWhenAnyColourIsOverloaded)
{
    const OverloadCase& k = GetParam();
    const double threshold = k.colour == LedRgb::kRed ? 2.4 : 3.5;
    PartCircuit c(
        fedRgb("Pin" + std::to_string(k.colour), "Pin3", std::to_string(threshold + k.ratio * 0.03 * 100.6), "100"));
    LedRgb* rgb = c.get<LedRgb>("LedRgb-1");
    c.start();
    c.windows(5);
    EXPECT_NEAR(rgb->colour(k.colour)->getAvgCurrent(), k.ratio * 0.03, 1e-6);
    EXPECT_EQ(rgb->warning.load(), k.first);
    EXPECT_EQ(rgb->crashed.load(), k.second);
    c.stop();
    EXPECT_FALSE(rgb->warning.load());
    EXPECT_FALSE(rgb->crashed.load());
}

INSTANTIATE_TEST_SUITE_P(
    LedRgb, LedRgbOverload,
    ::testing::Values(OverloadCase{LedRgb::kBlue, 1.0, false, false}, OverloadCase{LedRgb::kBlue, 1.6, true, false},
                      OverloadCase{LedRgb::kBlue, 2.1, true, true}, OverloadCase{LedRgb::kRed, 1.6, true, false},
                      OverloadCase{LedRgb::kRed, 2.1, true, true}, OverloadCase{LedRgb::kGreen, 2.1, true, true}),
    tarnek_test::named_by([](const OverloadCase& c) {
        return tarnek_test::test_name(colour_name(c.colour), c.ratio);
    }));

// Fed from the common pin to the red pin: dark with common cathode; after
// "CommonCathode" false (which stops the run) and a restart, red lights.
TEST(LedRgb, CommonAnodeLightsFromTheCommonPinAfterARestart)
{
    PartCircuit c(fedRgb("Pin3", "Pin0"));
    LedRgb* rgb = c.get<LedRgb>("LedRgb-1");
    c.start();
    c.windows(5);
    EXPECT_EQ(rgb->colour(LedRgb::kRed)->getStateText(), "0");

    {
        StdoutCapture out;
        ASSERT_TRUE(c.set("LedRgb-1", "CommonCathode", "false"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(c.prop("LedRgb-1", "CommonCathode"), "false");
    c.start();
    c.windows(5);
    EXPECT_EQ(rgb->colour(LedRgb::kRed)->getStateText(), "159");
    EXPECT_EQ(rgb->colour(LedRgb::kRed)->getEpin(0)->getNode(), c.node("LedRgb-1-Pin3"));
    EXPECT_EQ(rgb->colour(LedRgb::kRed)->getEpin(1)->getNode(), c.node("LedRgb-1-Pin0"));
    EXPECT_EQ(rgb->colour(LedRgb::kGreen)->getStateText(), "0");
}

// The colour elements always report; the RGB LED's own element only under
// an id of the output rule.
TEST(LedRgb, ColourRecordsUnderEveryIdAndAnEmptyOneUnderAnOutputId)
{
    PartCircuit c(item("LedRgb", "LedRgb-1") + item("LedRgb", "Rgb-2"));
    EXPECT_EQ(record_names(c.sim()),
              (std::set<std::string>{"LedRgb-1", "LedRgb-1_Led0", "LedRgb-1_Led1", "LedRgb-1_Led2", "Rgb-2_Led0",
                                     "Rgb-2_Led1", "Rgb-2_Led2"}));
}

TEST(LedRgb, RemovalLeavesNoElementInTheSimulator)
{
    PartCircuit c(fedRgb("Pin0", "Pin3"));
    c.start();
    c.windows(2);
    ASSERT_EQ(elements_named(c.sim(), "LedRgb-1"), 4);
    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<LedRgb>("LedRgb-1"));
    }
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(elements_named(c.sim(), "LedRgb-1"), 1);  // its own element goes with the item
    EXPECT_EQ(c.circuit()->getComponent("LedRgb-1"), nullptr);
    c.circuit()->deleteRemoved();
    EXPECT_EQ(elements_named(c.sim(), "LedRgb-1"), 0);
    EXPECT_TRUE(record_names(c.sim()).empty());
}

}  // namespace
