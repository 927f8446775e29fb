// The LEDs: properties and colours, brightness in small circuits against
// the analytic operating point, overload flags, the grounded cathode, links
// to driven components, the inner LED's pins and the output-element rule.

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/LinkRecorder.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/Led.h"
#include "components/outputs/LedSmd.h"
#include "components/passive/Capacitor.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

// Rail - resistor - LED - ground.
std::string railResistorLed(const std::string& volts, const std::string& ohms, const Attributes& led = {},
                            const std::string& ledId = "Led-1")
{
    return item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Resistor", "R-1", {{"Resistance", ohms}})
           + item("Led", ledId, led) + item("Ground", "Ground-1") + wire("Rail-1-outnod", "R-1-lPin")
           + wire("R-1-rPin", ledId + "-lPin") + wire(ledId + "-rPin", "Ground-1-Gnd");
}

// trunc(255 x sqrt(I / Imax)) for the diode on: I = (V - Vf) / (R + 0.6).
std::uint32_t brightness_for(double volts, double ohms, double threshold, double maxCurrent = 0.03)
{
    const double current = (volts - threshold) / (ohms + 0.6);
    return static_cast<std::uint32_t>(255 * std::sqrt(current / maxCurrent));
}

TEST(Led, NewLedIsAYellowUngroundedDiodeOnItsTwoPins)
{
    PartCircuit c(item("Led", "Led-3"));
    Led* led = c.get<Led>("Led-3");
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(c.prop("Led-3", "Color"), "Yellow");
    EXPECT_EQ(c.prop("Led-3", "Grounded"), "false");
    EXPECT_DOUBLE_EQ(c.value("Led-3", "Threshold"), 2.4);
    EXPECT_DOUBLE_EQ(c.value("Led-3", "MaxCurrent"), 0.03);
    EXPECT_DOUBLE_EQ(c.value("Led-3", "Resistance"), 0.6);
    ASSERT_EQ(led->getPins().size(), 2u);
    EXPECT_EQ(led->getPins()[0]->getId(), "Led-3-lPin");
    EXPECT_EQ(led->getPins()[0]->getIndex(), 0);
    EXPECT_EQ(led->getPins()[1]->getId(), "Led-3-rPin");
    EXPECT_EQ(led->getPins()[1]->getIndex(), 1);
    EXPECT_EQ(led->getEpin(0), led->getPins()[0]);
    EXPECT_EQ(led->getEpin(1), led->getPins()[1]);
    EXPECT_TRUE(led->linker);
    EXPECT_EQ(led->getEnumValues(""),
              (std::vector<std::string>{"Yellow", "Red", "Green", "Blue", "Orange", "Purple", "White"}));
}

struct ColorCase
{
    const char* color;
    const char* readBack;
    double threshold;
};

void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << "Color \"" << c.color << "\"";
}

class LedColors : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(LedColors, ColorSetsTheForwardVoltage)
{
    const ColorCase& k = GetParam();
    PartCircuit c(item("Led", "Led-1"));
    ASSERT_TRUE(c.set("Led-1", "Color", k.color));
    EXPECT_EQ(c.prop("Led-1", "Color"), k.readBack);
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Threshold"), k.threshold);
}

INSTANTIATE_TEST_SUITE_P(Led, LedColors,
                         ::testing::Values(ColorCase{"Yellow", "Yellow", 2.4}, ColorCase{"Red", "Red", 1.8},
                                           ColorCase{"Green", "Green", 3.5}, ColorCase{"Blue", "Blue", 3.6},
                                           ColorCase{"Orange", "Orange", 2.0}, ColorCase{"Purple", "Purple", 3.5},
                                           ColorCase{"White", "White", 4.0}, ColorCase{"Magenta", "Yellow", 2.4},
                                           ColorCase{"red", "Yellow", 2.4}),
                         tarnek_test::named_by(&ColorCase::color));

TEST(Led, ColorAndThresholdWhicheverIsSetLastWins)
{
    PartCircuit c(item("Led", "Led-1"));
    ASSERT_TRUE(c.set("Led-1", "Color", "Blue"));
    ASSERT_TRUE(c.set("Led-1", "Threshold", "2.0"));
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Threshold"), 2.0);
    ASSERT_TRUE(c.set("Led-1", "Color", "Blue"));
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Threshold"), 3.6);
}

struct BrightnessCase
{
    const char* name;
    const char* volts;
    const char* ohms;
    const char* color;
    double threshold;
};

void PrintTo(const BrightnessCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.color << ", " << c.volts << " V through " << c.ohms << " ohm";
}

class LedBrightness : public ::testing::TestWithParam<BrightnessCase>
{
};

// The brightness text, as the host receives it, against the operating point
// of the on-state diode; below its forward voltage the LED is dark.
TEST_P(LedBrightness, FollowsTheAverageCurrent)
{
    const BrightnessCase& b = GetParam();
    PartCircuit c(railResistorLed(b.volts, b.ohms, {{"Color", b.color}}));
    Led* led = c.get<Led>("Led-1");
    c.start();
    c.windows(5);
    const double volts = std::stod(b.volts);
    const std::uint32_t expected = volts > b.threshold ? brightness_for(volts, std::stod(b.ohms), b.threshold) : 0;
    EXPECT_EQ(led->getStateText(), std::to_string(expected));
    EXPECT_NEAR(c.volt("Led-1-lPin"),
                volts > b.threshold ? b.threshold + 0.6 * (volts - b.threshold) / (std::stod(b.ohms) + 0.6) : volts,
                1e-6);
}

INSTANTIATE_TEST_SUITE_P(Led, LedBrightness,
                         ::testing::Values(BrightnessCase{"Yellow100", "5", "100", "Yellow", 2.4},  // 236
                                           BrightnessCase{"Yellow1k", "5", "1000", "Yellow", 2.4},  // 75
                                           BrightnessCase{"Red100", "5", "100", "Red", 1.8},        // 262
                                           BrightnessCase{"WhiteDark", "3.9", "100", "White", 4.0}),
                         tarnek_test::named_by(&BrightnessCase::name));

// The host changes the resistor during the run: the LED follows at the
// next windows, and its status ring holds the brightness texts.
TEST(Led, ResistanceChangeDuringARunDimsTheLed)
{
    PartCircuit c(railResistorLed("5", "100"));
    c.start();
    c.windows(5);
    Led* led = c.get<Led>("Led-1");
    EXPECT_EQ(led->getStateText(), "236");
    ASSERT_TRUE(c.set("R-1", "Resistance", "1000"));
    c.windows(5);
    EXPECT_EQ(led->getStateText(), "75");

    EXPECT_EQ(latest_text(c.sim(), "Led-1"), "75");
}

// Only ids with "Led" (or another output text) make an output element.
TEST(Led, OnlyAnOutputIdGetsAStatusRecord)
{
    PartCircuit c(railResistorLed("5", "100", {}, "Indicator-1"));
    c.start();
    c.windows(5);
    EXPECT_EQ(c.get<Led>("Indicator-1")->getStateText(), "236");  // works electrically
    for (const auto& status : c.sim()->getStatusList())
        EXPECT_EQ(status->name.find("Indicator"), std::string::npos) << status->name;
}

// Opens the averaged current so the overload rule can be set up directly.
class OpenLed : public LedSmd
{
public:
    using eLed::avgCurrent;
    using LedSmd::LedSmd;
};

struct OverloadCase
{
    double ratio;  // averaged current / maximum current
    bool first;
    bool second;
};

void PrintTo(const OverloadCase& c, std::ostream* os)
{
    *os << c.ratio << " of the maximum current";
}

class LedOverload : public ::testing::TestWithParam<OverloadCase>
{
};

TEST_P(LedOverload, FlagsAboveOneAndAHalfAndTwiceTheMaximum)
{
    const OverloadCase& o = GetParam();
    PartCircuit c("");
    OpenLed led("LEDSMD", "Led-x");
    led.avgCurrent = o.ratio * led.getMaxCur();
    led.updateStep();  // stopped: the average stays as it is
    EXPECT_EQ(led.warning.load(), o.first);
    EXPECT_EQ(led.crashed.load(), o.second);
}

INSTANTIATE_TEST_SUITE_P(Led, LedOverload,
                         ::testing::Values(OverloadCase{1.6, true, false}, OverloadCase{2.5, true, true},
                                           OverloadCase{1.5, false, false}, OverloadCase{2.0, true, false},
                                           OverloadCase{0.0, false, false}),
                         tarnek_test::named_by(&OverloadCase::ratio));

// A maximum current of zero or less is refused, and the host's update says
// so: the brightness divides by it.
TEST(Led, MaxCurrentOfZeroOrLessIsRefused)
{
    for (const auto& [text, reason] : {std::pair{"0", "is not above 0"}, std::pair{"-0.02", "is not above 0"},
                                       std::pair{"nan", "is not a finite number"}}) {
        PartCircuit c(railResistorLed("5", "100"));
        StderrCapture err;
        EXPECT_FALSE(c.set("Led-1", "MaxCurrent", text)) << text;
        EXPECT_DOUBLE_EQ(c.value("Led-1", "MaxCurrent"), 0.03) << text;
        EXPECT_EQ(err.text(), "Error: Led-1 MaxCurrent: \"" + std::string(text) + "\" " + reason + "\n");
        c.start();
        c.windows(5);
        EXPECT_EQ(c.get<Led>("Led-1")->getStateText(), "236") << text;
    }
}

TEST(Led, SeriesResistanceOfZeroBecomesAPointOneOhm)
{
    PartCircuit c(item("Led", "Led-1", {{"Resistance", "0"}}));
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Resistance"), 0.1);
}

// The series resistance is set inside a pause that must never resume a run
// the host holds paused.
TEST(Led, SeriesResistanceDuringAHostPauseLeavesItPaused)
{
    PartCircuit c(railResistorLed("5", "100"));
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("Led-1", "Resistance", "10.6"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    ASSERT_TRUE(c.sim()->pauseSim());
    ASSERT_TRUE(c.set("Led-1", "Resistance", "20.6"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kPaused);
    c.sim()->resumeSim();
    c.windows(5);
    // (5 - 2.4) / (100 + 20.6) A through the diode.
    EXPECT_NEAR(c.volt("Led-1-lPin"), 2.4 + 20.6 * 2.6 / 120.6, 1e-6);
}

// The cathode wired to a 3 V rail is taken off its wire and tied to ground.
TEST(Led, GroundedCathodeIsAtZeroVoltsInTheNextRun)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "100"}})
                  + item("Led", "Led-1") + item("Rail", "Rail-2", {{"Voltage", "3"}})
                  + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "Led-1-lPin")
                  + wire("Led-1-rPin", "Rail-2-outnod"));
    Led* led = c.get<Led>("Led-1");
    ASSERT_TRUE(c.set("Led-1", "Grounded", "true"));
    EXPECT_EQ(c.prop("Led-1", "Grounded"), "true");
    EXPECT_EQ(led->getPins()[1]->getPinFar(), nullptr);
    c.start();
    c.windows(5);
    EXPECT_EQ(led->getEpin(1)->getNode(), &LedBase::groundNode);
    EXPECT_EQ(led->getEpin(1)->getVolt(), 0.0);
    EXPECT_EQ(led->getStateText(), "236");
}

// The shared ground node keeps no entries from earlier circuits: circuit
// after circuit, the same text leaves the same entries in it.
TEST(Led, GroundNodeDoesNotGrowCircuitAfterCircuit)
{
    const std::string text = item("Rail", "Rail-1", {{"Voltage", "5"}})
                             + item("Resistor", "R-1", {{"Resistance", "100"}})
                             + item("Led", "Led-1", {{"Grounded", "true"}}) + wire("Rail-1-outnod", "R-1-lPin")
                             + wire("R-1-rPin", "Led-1-lPin");
    std::size_t entries = 0;
    for (int round = 0; round < 10; ++round) {
        PartCircuit c(text);
        c.start();
        c.windows(2);
        EXPECT_EQ(c.get<Led>("Led-1")->getStateText(), "236") << "round " << round;
        if (round == 0)
            entries = LedBase::groundNode.getEntryCount();
        EXPECT_EQ(LedBase::groundNode.getEntryCount(), entries) << "round " << round;
    }
}

TEST(Led, GroundedChangeStopsARunButTheSameValueDoesNot)
{
    PartCircuit c(railResistorLed("5", "100"));
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("Led-1", "Grounded", "false"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_NE(c.node("Led-1-rPin"), nullptr);
    ASSERT_TRUE(c.set("Led-1", "Grounded", "true"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
}

struct LinkCase
{
    const char* volts;
    double current;  // forward current of the settled LED
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.volts << " V";
}

class LedLinks : public ::testing::TestWithParam<LinkCase>
{
};

// Every settled evaluation passes the forward current: 0 while dark (also
// the first evaluation of a run, before the first solve), then the current
// of the settled diode. The evaluation that switched the diode on (at the
// rail's full voltage, 2.6 V / 0.6 ohm) passes nothing.
TEST_P(LedLinks, LinkedComponentsGetTheSettledCurrent)
{
    const LinkCase& l = GetParam();
    PartCircuit c(railResistorLed(l.volts, "100", {{"Links", "Rec-1"}}));
    link_test::LinkRecorder recorder("Rec-1");
    Led* led = c.get<Led>("Led-1");
    led->createLinks({&recorder});
    ASSERT_EQ(led->getLinked().size(), 1u);
    c.start();
    c.windows(3);
    ASSERT_FALSE(recorder.values.empty());
    for (std::size_t i = 0; i < recorder.values.size(); ++i) {
        const double value = recorder.values[i];
        EXPECT_TRUE(value == 0.0 || std::fabs(value - l.current) < 1e-9) << "push " << i << ": " << value;
        EXPECT_EQ(recorder.indexes[i], 0);
    }
    EXPECT_NEAR(recorder.values.back(), l.current, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Led, LedLinks, ::testing::Values(LinkCase{"5", 2.6 / 100.6}, LinkCase{"2", 0.0}),
                         tarnek_test::named_by(&LinkCase::volts));

// Links named in the circuit text are made by the loader: a capacitor
// driven by the LED reads the current as thousandths of its capacitance.
TEST(Led, LinksFromTheCircuitTextDriveTheNamedComponent)
{
    PartCircuit c(railResistorLed("5", "100", {{"Links", "C-9"}}) + item("Capacitor", "C-9"));
    Capacitor* capacitor = c.get<Capacitor>("C-9");
    c.start();
    c.windows(3);
    EXPECT_NEAR(capacitor->getCapacitance(), 2.6 / 100.6 * 1e-5 / 1000, 1e-15);
    EXPECT_EQ(c.prop("Led-1", "Links"), "C-9,");
}

TEST(Led, LinkSpelledWithoutTheSFromTheCircuitTextIsReadAsLinks)
{
    PartCircuit c(railResistorLed("5", "100", {{"Link", "C-9"}}) + item("Capacitor", "C-9"));
    EXPECT_EQ(c.prop("Led-1", "Links"), "C-9,");
}

TEST(LedSmd, WithoutPinsItMakesItsOwnPlainElementPins)
{
    PartCircuit c("");
    LedSmd led("LEDSMD", "Bar-1_Led0");
    EXPECT_EQ(led.getEpin(0)->getId(), "Bar-1_Led0-ePin0");
    EXPECT_EQ(led.getEpin(0)->getIndex(), 0);
    EXPECT_EQ(led.getEpin(1)->getId(), "Bar-1_Led0-ePin1");
    EXPECT_EQ(led.getEpin(1)->getIndex(), 1);
    EXPECT_TRUE(led.getPins().empty());
    EXPECT_EQ(c.circuit()->getPin("Bar-1_Led0-ePin0"), nullptr);
}

TEST(LedSmd, WithPinsItUsesExactlyThoseAndMakesOnlyTheMissingOne)
{
    PartCircuit c("");
    ePin anode("Owner-a", 7);
    ePin cathode("Owner-k", 8);
    {
        LedSmd both("LEDSMD", "S-1", &anode, &cathode);
        EXPECT_EQ(both.getEpin(0), &anode);
        EXPECT_EQ(both.getEpin(1), &cathode);
    }
    LedSmd half("LEDSMD", "S-2", &anode, nullptr);
    EXPECT_EQ(half.getEpin(0), &anode);
    EXPECT_EQ(half.getEpin(1)->getId(), "S-2-ePin1");
}

}  // namespace
