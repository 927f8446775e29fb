// The MOS transistor: pins, properties (clamped, ignored, refused, applied
// at the next window), and the drain voltage of a switch stage against the
// element's square-law channel solved exactly.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/Mosfet.h"
#include "components/common/PartCircuit.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

// 5 V through 1 kOhm into the drain, the gate on its own rail. An
// N-channel stage grounds the source; a P-channel stage is its mirror: the
// source at 5 V, the drain through 1 kOhm to ground.
std::string stage(const std::string& gateVolts, bool pChannel, const Attributes& mosfet = {})
{
    std::string text = item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Rail", "Gate-1", {{"Voltage", gateVolts}})
                       + item("Ground", "Ground-1") + item("Resistor", "Rd", {{"Resistance", "1 k"}})
                       + item("Mosfet", "Mosfet-1", mosfet) + wire("Gate-1-outnod", "Mosfet-1-Gate");
    if (!pChannel)
        return text + wire("Rail-1-outnod", "Rd-lPin") + wire("Rd-rPin", "Mosfet-1-Dren")
               + wire("Mosfet-1-Sour", "Ground-1-Gnd");
    return text + wire("Rail-1-outnod", "Mosfet-1-Sour") + wire("Mosfet-1-Dren", "Rd-lPin")
           + wire("Rd-rPin", "Ground-1-Gnd");
}

// The channel current at drain-source voltage v (the element's model): a
// 1 nS leak below the effective threshold, else the smaller of the
// resistive and the square-law current.
double channel_current(double v, double overdrive, double rdson, double threshold)
{
    if (!(overdrive > 0))
        return v * 1e-9;
    const double m = std::min(overdrive, v);
    const double saturation = (1 + v / 100) * (overdrive * m - m * m / 2) / ((10 - threshold) * rdson);
    return std::min(v / rdson, saturation);
}

// Voltage across the channel of a stage of 5 V through 1 kOhm.
double channel_volts(double overdrive, double rdson = 1, double threshold = 3)
{
    return active_test::bisect(
        [&](double v) { return (5 - v) / 1000 - channel_current(v, overdrive, rdson, threshold); }, 0, 5);
}

TEST(Mosfet, NewTransistorIsAnNChannelEnhancementDeviceWithADigitalGate)
{
    PartCircuit c(item("Mosfet", "Mosfet-1"));
    Mosfet* m = c.get<Mosfet>("Mosfet-1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(c.prop("Mosfet-1", "P_Channel"), "false");
    EXPECT_EQ(c.prop("Mosfet-1", "Depletion"), "false");
    EXPECT_DOUBLE_EQ(c.value("Mosfet-1", "RDSon"), 1);
    EXPECT_DOUBLE_EQ(c.value("Mosfet-1", "Threshold"), 3);

    const char* ids[] = {"Mosfet-1-Dren", "Mosfet-1-Sour", "Mosfet-1-Gate"};
    const int indexes[] = {0, 1, 0};
    ASSERT_EQ(m->getPins().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->getPins()[static_cast<std::size_t>(i)]->getId(), ids[i]);
        EXPECT_EQ(m->getPins()[static_cast<std::size_t>(i)]->getIndex(), indexes[i]);
        EXPECT_EQ(m->getEpin(i), m->getPins()[static_cast<std::size_t>(i)]);
    }
    auto* gate = dynamic_cast<IoPin*>(m->getPins()[2]);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getPinMode(), IoPin::input);
    EXPECT_DOUBLE_EQ(gate->getAdmit(), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Mosfet, PropertyUpdates,
    ::testing::Combine(::testing::Values("Mosfet"),
                       ::testing::Values(UpdateCase{"RDSonStored", "RDSon", "2.5", true, 2.5, ""},
                                         UpdateCase{"RDSonZeroClamped", "RDSon", "0", true, 1e-9, ""},
                                         UpdateCase{"RDSonAboveClamped", "RDSon", "5000", true, 1000, ""},
                                         UpdateCase{"RDSonNotFinite", "RDSon", "inf", false, 1,
                                                    "Error: Part-1 RDSon: \"inf\" is not a finite number\n"},
                                         UpdateCase{"ThresholdStored", "Threshold", "9.5", true, 9.5, ""},
                                         UpdateCase{"ThresholdTinyIgnored", "Threshold", "0.005", true, 3, ""},
                                         UpdateCase{"ThresholdTenRefused", "Threshold", "10", false, 3,
                                                    "Error: Part-1 Threshold: \"10\" is not below 10\n"},
                                         UpdateCase{"ThresholdTwelveRefused", "Threshold", "12", false, 3,
                                                    "Error: Part-1 Threshold: \"12\" is not below 10\n"},
                                         UpdateCase{"ThresholdNotANumber", "Threshold", "nan", false, 3,
                                                    "Error: Part-1 Threshold: \"nan\" is not a finite number\n"})),
    active_test::update_name);

struct StageCase
{
    const char* name;
    const char* gate;
    bool pChannel;
    bool depletion;
    const char* threshold;
    double overdrive;  // of the settled channel, 0 when off
};

void PrintTo(const StageCase& s, std::ostream* os)
{
    *os << s.name;
}

class MosfetStage : public ::testing::TestWithParam<StageCase>
{
};

// The fixed point stops once the channel's source term moves less than
// 5 uA between passes; what it has left to go, through the 1 Ohm channel,
// is some tens of microvolts.
TEST_P(MosfetStage, ChannelVoltageFollowsTheModel)
{
    const StageCase& s = GetParam();
    PartCircuit c(stage(s.gate, s.pChannel,
                        {{"P_Channel", s.pChannel ? "true" : "false"},
                         {"Depletion", s.depletion ? "true" : "false"},
                         {"Threshold", s.threshold}}));
    c.start();
    c.windows(3);
    const double channel = std::fabs(c.volt("Mosfet-1-Dren") - c.volt("Mosfet-1-Sour"));
    EXPECT_NEAR(channel, channel_volts(s.overdrive, 1, std::stod(s.threshold)), 5e-5);
}

INSTANTIATE_TEST_SUITE_P(Mosfet, MosfetStage,
                         ::testing::Values(StageCase{"GateHighConducts", "5", false, false, "3", 5 - 2.25},
                                           StageCase{"GateLowIsOff", "0", false, false, "3", 0},
                                           StageCase{"BelowEffectiveThreshold", "2.2", false, false, "3", 0},
                                           StageCase{"HighThresholdIsOff", "5", false, false, "8", 0},
                                           StageCase{"DepletionConductsAtZero", "0", false, true, "3", 3.75},
                                           StageCase{"PChannelGateLowConducts", "0", true, false, "3", 5 - 2.25},
                                           StageCase{"PChannelGateHighIsOff", "5", true, false, "3", 0}),
                         tarnek_test::named_by(&StageCase::name));

// "Depletion" and "Threshold" during a run wait for the next step window,
// which refreshes the derived values; a refused threshold leaves the
// transistor as it was.
TEST(Mosfet, ChangesDuringARunApplyAtTheNextWindow)
{
    PartCircuit c(stage("0", false));
    c.start();
    c.windows(3);
    ASSERT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(0), 5e-5);

    ASSERT_TRUE(c.set("Mosfet-1", "Depletion", "true"));
    EXPECT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(0), 5e-5);
    c.windows(2);
    EXPECT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(3.75), 5e-5);

    ASSERT_TRUE(c.set("Mosfet-1", "Threshold", "5"));
    c.windows(2);
    EXPECT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(6.25, 1, 5), 5e-5);

    StderrCapture err;
    EXPECT_FALSE(c.set("Mosfet-1", "Threshold", "12"));
    c.windows(2);
    EXPECT_DOUBLE_EQ(c.value("Mosfet-1", "Threshold"), 5);
    EXPECT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(6.25, 1, 5), 5e-5);
}

TEST(Mosfet, AnUnwiredGateCountsAsZeroVolts)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Ground", "Ground-1")
                  + item("Resistor", "Rd", {{"Resistance", "1 k"}}) + item("Mosfet", "Mosfet-1")
                  + wire("Rail-1-outnod", "Rd-lPin") + wire("Rd-rPin", "Mosfet-1-Dren")
                  + wire("Mosfet-1-Sour", "Ground-1-Gnd"));
    c.start();
    c.windows(3);
    EXPECT_EQ(c.node("Mosfet-1-Gate"), nullptr);
    EXPECT_NEAR(c.volt("Mosfet-1-Dren"), channel_volts(0), 5e-5);
}

}  // namespace
