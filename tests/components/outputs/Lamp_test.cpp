// The incandescent lamp: a 5 Ω resistor whose brightness follows the
// averaged magnitude of its current against the rated current, with the
// overload flags, the refusal of a rated current of zero or less and the
// output-element rule.

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/electromechanical/ScriptedLine.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/Lamp.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

// A rail of `volts` straight across the lamp: I = V / 5 Ω, so with the
// default rated 0.2 A the ratio is the voltage in volts.
std::string railLamp(const std::string& volts, const std::string& lampId = "Lamp-1", const Attributes& lamp = {})
{
    return item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Lamp", lampId, lamp) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", lampId + "-lPin") + wire(lampId + "-rPin", "Ground-1-Gnd");
}

// 25 + trunc(255 x sqrt(ratio)) for the lamp's present operating point: the
// rail's own output resistance leaves a few parts in 1e6 less than the rail
// voltage across the lamp, so ratios 1 and 4 give 279 and 534, one below the
// nominal 280 and 535.
std::int64_t operating_brightness(const PartCircuit& c, const std::string& lampId = "Lamp-1")
{
    const double volts = std::fabs(c.volt(lampId + "-lPin") - c.volt(lampId + "-rPin"));
    const double ratio = volts / c.value(lampId, "Resistance") / c.value(lampId, "MaxCurrent");
    return 25 + static_cast<std::int64_t>(255 * std::sqrt(ratio));
}

std::int64_t brightness(Lamp* lamp)
{
    return std::stoll(lamp->getStateText());
}

TEST(Lamp, NewLampIsAFiveOhmResistorRatedAtPointTwoAmperesAndDark)
{
    PartCircuit c(item("Lamp", "Lamp-1"));
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    ASSERT_NE(lamp, nullptr);
    EXPECT_DOUBLE_EQ(c.value("Lamp-1", "Resistance"), 5.0);
    EXPECT_DOUBLE_EQ(c.value("Lamp-1", "MaxCurrent"), 0.2);
    EXPECT_EQ(lamp->getStateText(), "25");
    ASSERT_EQ(lamp->getPins().size(), 2u);
    EXPECT_EQ(lamp->getPins()[0]->getId(), "Lamp-1-lPin");
    EXPECT_EQ(lamp->getPins()[1]->getId(), "Lamp-1-rPin");
    EXPECT_EQ(lamp->getEpin(0), lamp->getPins()[0]);
    EXPECT_EQ(lamp->getEpin(1), lamp->getPins()[1]);
}

struct LampCase
{
    const char* volts;  // = averaged current / rated current
    int nominal;        // 25 + trunc(255 x sqrt(ratio))
    bool first;
    bool second;
};

void PrintTo(const LampCase& c, std::ostream* os)
{
    *os << c.volts << " V";
}

class LampBrightness : public ::testing::TestWithParam<LampCase>
{
};

TEST_P(LampBrightness, FollowsTheSquareRootOfTheRatioWithoutACap)
{
    const LampCase& k = GetParam();
    PartCircuit c(railLamp(k.volts));
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    c.start();
    c.windows(5);
    EXPECT_EQ(brightness(lamp), operating_brightness(c));
    EXPECT_NEAR(brightness(lamp), k.nominal, 1);
    EXPECT_EQ(lamp->warning.load(), k.first);
    EXPECT_EQ(lamp->crashed.load(), k.second);
    EXPECT_EQ(latest_text(c.sim(), "Lamp-1"), lamp->getStateText());
}

INSTANTIATE_TEST_SUITE_P(Lamp, LampBrightness,
                         ::testing::Values(LampCase{"0", 25, false, false}, LampCase{"0.5", 205, false, false},
                                           LampCase{"1", 280, false, false}, LampCase{"1.6", 347, true, false},
                                           LampCase{"2", 385, true, false}, LampCase{"2.5", 428, true, true},
                                           LampCase{"4", 535, true, true}, LampCase{"-1", 280, false, false},
                                           LampCase{"-2.5", 428, true, true}),
                         tarnek_test::named_by(&LampCase::volts));

// The flags follow the average down at the next window, and a stop leaves
// the lamp dark with both flags cleared.
TEST(Lamp, OverloadClearsAtTheRatedCurrentAndAfterAStop)
{
    PartCircuit c(railLamp("2.5"));
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    c.start();
    c.windows(3);
    ASSERT_TRUE(lamp->crashed.load());
    ASSERT_TRUE(c.set("Rail-1", "Voltage", "1"));
    c.windows(3);
    EXPECT_NEAR(brightness(lamp), 280, 1);
    EXPECT_FALSE(lamp->warning.load());
    EXPECT_FALSE(lamp->crashed.load());

    ASSERT_TRUE(c.set("Rail-1", "Voltage", "2.5"));
    c.windows(3);
    ASSERT_TRUE(lamp->warning.load());
    c.stop();
    EXPECT_EQ(lamp->getStateText(), "25");
    EXPECT_FALSE(lamp->warning.load());
    EXPECT_FALSE(lamp->crashed.load());
}

// A current that reverses in the middle of a window counts with its
// magnitude throughout: the average stays at the rated current.
TEST(Lamp, ACurrentThatReversesCountsWithItsMagnitude)
{
    PartCircuit c(railLamp("1"));
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    c.start();
    c.windows(3);
    for (const char* volts : {"-1", "1", "-1"}) {
        ASSERT_TRUE(c.set("Rail-1", "Voltage", volts));
        c.windows(2);
        EXPECT_EQ(brightness(lamp), operating_brightness(c)) << volts;
        EXPECT_NEAR(brightness(lamp), 280, 1) << volts;
    }
}

// The current is averaged over each window, every value weighted by the
// simulated time it was held: a line that drives the lamp from 1/8 to 3/8
// of every 1 us window and leaves it dark for the rest lights it as a
// quarter of the steady current does. The line is low at every window
// start, so a brightness read from the present current would stay dark.
TEST(Lamp, BrightnessFollowsTheTimeWeightedAverageOfTheCurrent)
{
    using namespace line_test;
    PartCircuit c(item("Lamp", "Lamp-1") + item("Ground", "Ground-1") + wire("Lamp-1-rPin", "Ground-1-Gnd"));
    std::unique_ptr<ScriptedLine> line = line_on_pin(c, "Lamp-1-lPin", "Line-1", IoPin::output);
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    line->at(1 * kUs, true);
    c.start();
    run_until(c, 5 * kUs);
    const double steady = c.volt("Lamp-1-lPin") / 5 / 0.2;
    ASSERT_EQ(brightness(lamp), operating_brightness(c));

    line->at(5 * kUs, false);
    for (std::uint64_t k = 6; k < 16; ++k) {
        line->at(k * kUs + kUs / 8, true);
        line->at(k * kUs + 3 * kUs / 8, false);
    }
    run_until(c, 16 * kUs);
    EXPECT_NEAR(brightness(lamp), 25 + static_cast<std::int64_t>(255 * std::sqrt(steady / 4)), 1);
}

struct ChangeCase
{
    const char* volts;
    const char* before;
    const char* property;
    const char* value;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.value << "\"";
}

class LampChange : public ::testing::TestWithParam<ChangeCase>
{
};

// A new rated current takes effect at the next window, a new resistance is
// re-stamped at once, both during a run: either way the lamp carries its
// rated current again.
TEST_P(LampChange, SettingChangeDuringARun)
{
    const ChangeCase& k = GetParam();
    PartCircuit c(railLamp(k.volts));
    Lamp* lamp = c.get<Lamp>("Lamp-1");
    c.start();
    c.windows(3);
    ASSERT_EQ(lamp->getStateText(), k.before);
    ASSERT_TRUE(c.set("Lamp-1", k.property, k.value));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(3);
    EXPECT_EQ(brightness(lamp), operating_brightness(c));
    EXPECT_NEAR(brightness(lamp), 280, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lamp, LampChange,
    ::testing::Values(ChangeCase{"0.5", "205", "MaxCurrent", "0.1"}, ChangeCase{"2", "385", "Resistance", "10"}),
    tarnek_test::named_by([](const ChangeCase& c) { return tarnek_test::test_name(c.property, c.value); }));

TEST(Lamp, RatedCurrentOfZeroOrLessIsRefusedAndTheBrightnessStays)
{
    for (const auto& [text, reason] :
         {std::pair{"0", "is not above 0"}, std::pair{"-0.2", "is not above 0"},
          std::pair{"nan", "is not a finite number"}, std::pair{"inf", "is not a finite number"}}) {
        PartCircuit c(railLamp("1"));
        Lamp* lamp = c.get<Lamp>("Lamp-1");
        c.start();
        c.windows(3);
        StderrCapture err;
        EXPECT_FALSE(c.set("Lamp-1", "MaxCurrent", text)) << text;
        EXPECT_EQ(err.text(), "Error: Lamp-1 MaxCurrent: \"" + std::string(text) + "\" " + reason + "\n");
        EXPECT_DOUBLE_EQ(c.value("Lamp-1", "MaxCurrent"), 0.2) << text;
        c.windows(2);
        EXPECT_NEAR(brightness(lamp), 280, 1) << text;
        EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    }
}

TEST(Lamp, RatedCurrentOfZeroInTheCircuitTextKeepsTheDefault)
{
    StderrCapture err;
    PartCircuit c(item("Lamp", "Lamp-1", {{"MaxCurrent", "0"}}));
    EXPECT_DOUBLE_EQ(c.value("Lamp-1", "MaxCurrent"), 0.2);
    EXPECT_NE(c.loadErrors().find("Error: Lamp-1 MaxCurrent: \"0\" is not above 0\n"), std::string::npos)
        << c.loadErrors();
}

TEST(Lamp, OnlyAnOutputIdGetsAStatusRecord)
{
    PartCircuit c(railLamp("1", "Bulb-1"));
    c.start();
    c.windows(3);
    EXPECT_EQ(brightness(c.get<Lamp>("Bulb-1")), operating_brightness(c, "Bulb-1"));  // works all the same
    EXPECT_TRUE(record_names(c.sim()).empty());
}

}  // namespace
