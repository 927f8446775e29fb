// The bipolar transistor: pins, properties (stored, refused, applied at the
// next window), and the operating point of a transistor in its active
// region against the Ebers-Moll solution, in both polarities.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/BJT.h"
#include "components/common/PartCircuit.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;
using active_test::kVt;
using active_test::PropertyUpdates;
using active_test::UpdateCase;
constexpr double kDefaultThreshold = 0.6707355264351943;

// An amplifier stage in its active region: the base fed from 5 V through
// 100 kOhm, the collector through 220 Ohm, the emitter grounded. The PNP
// stage is the mirror image: emitter at 5 V, base and collector loads to
// ground.
std::string stage(bool pnp, const Attributes& bjt = {})
{
    const std::string parts = item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Rail", "Rail-2", {{"Voltage", "5"}})
                              + item("Ground", "Ground-1") + item("Ground", "Ground-2")
                              + item("Resistor", "Rb", {{"Resistance", "100 k"}})
                              + item("Resistor", "Rc", {{"Resistance", "220"}}) + item("BJT", "BJT-1", bjt);
    if (!pnp)
        return parts + wire("Rail-1-outnod", "Rb-lPin") + wire("Rb-rPin", "BJT-1-base")
               + wire("Rail-2-outnod", "Rc-lPin") + wire("Rc-rPin", "BJT-1-collector")
               + wire("BJT-1-emiter", "Ground-1-Gnd");
    return parts + wire("Rail-1-outnod", "BJT-1-emiter") + wire("BJT-1-base", "Rb-lPin")
           + wire("Rb-rPin", "Ground-1-Gnd") + wire("BJT-1-collector", "Rc-lPin") + wire("Rc-rPin", "Ground-2-Gnd");
}

// The stage's base-emitter and collector-load voltages by Ebers-Moll with
// the collector junction off: Ib = Is e^(Vbe/Vt) / gain, Ic = gain x Ib.
struct Operating
{
    double vbe;
    double vLoad;
};

Operating active_point(double gain, double threshold)
{
    const double is = kVt / (std::sqrt(2.0) * std::exp(threshold / kVt));
    const double vbe =
        active_test::bisect([&](double v) { return (5 - v) / 100e3 - is * (std::exp(v / kVt) - 1) / gain; }, 0.3, 1.0);
    return {vbe, 220 * gain * (5 - vbe) / 100e3};
}

TEST(BJT, NewTransistorIsAnNpnOfGain100OnItsThreePins)
{
    PartCircuit c(item("BJT", "BJT-1"));
    BJT* bjt = c.get<BJT>("BJT-1");
    ASSERT_NE(bjt, nullptr);
    EXPECT_EQ(c.prop("BJT-1", "PNP"), "false");
    EXPECT_DOUBLE_EQ(c.value("BJT-1", "Gain"), 100);
    EXPECT_DOUBLE_EQ(c.value("BJT-1", "Vcrit"), kDefaultThreshold);
    EXPECT_EQ(bjt->getProperty("Vcrit")->getCaption(), "Threshold");

    const struct
    {
        const char* id;
        int index;
    } pins[] = {{"BJT-1-collector", 0}, {"BJT-1-emiter", 1}, {"BJT-1-base", 0}};
    ASSERT_EQ(bjt->getPins().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Pin* pin = bjt->getPins()[static_cast<std::size_t>(i)];
        EXPECT_EQ(pin->getId(), pins[i].id);
        EXPECT_EQ(pin->getIndex(), pins[i].index);
        EXPECT_EQ(bjt->getEpin(i), pin);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BJT, PropertyUpdates,
    ::testing::Combine(::testing::Values("BJT"),
                       ::testing::Values(UpdateCase{"GainStored", "Gain", "250", true, 250, ""},
                                         UpdateCase{"GainSmallAboveZero", "Gain", "0.001", true, 0.001, ""},
                                         UpdateCase{"GainZeroRefused", "Gain", "0", false, 100,
                                                    "Error: Part-1 Gain: \"0\" is not above 0\n"},
                                         UpdateCase{"GainNegativeRefused", "Gain", "-1", false, 100,
                                                    "Error: Part-1 Gain: \"-1\" is not above 0\n"},
                                         UpdateCase{"GainNotFinite", "Gain", "inf", false, 100,
                                                    "Error: Part-1 Gain: \"inf\" is not a finite number\n"},
                                         UpdateCase{"ThresholdInMillivolts", "Vcrit", "650 mV", true, 0.65, ""},
                                         UpdateCase{"ThresholdZeroRefused", "Vcrit", "0", false, kDefaultThreshold,
                                                    "Error: Part-1 Vcrit: \"0\" gives no usable saturation current\n"},
                                         // e^(50 V / Vt) overflows: the saturation current would be 0.
                                         UpdateCase{"ThresholdTooHighRefused", "Vcrit", "50", false, kDefaultThreshold,
                                                    "Error: Part-1 Vcrit: \"50\" gives no usable saturation current\n"},
                                         UpdateCase{"ThresholdNotANumber", "Vcrit", "nan", false, kDefaultThreshold,
                                                    "Error: Part-1 Vcrit: \"nan\" is not a finite number\n"})),
    active_test::update_name);

TEST(BJT, PnpOnlyForTheExactTextTrue)
{
    PartCircuit c(item("BJT", "BJT-1"));
    for (const auto& [text, pnp] :
         {std::pair{"true", true}, {"True", false}, {"1", false}, {"true", true}, {"yes", false}, {"false", false}}) {
        EXPECT_TRUE(c.set("BJT-1", "PNP", text));
        EXPECT_EQ(c.get<BJT>("BJT-1")->isPnp(), pnp) << text;
    }
}

class BJTStage : public ::testing::TestWithParam<bool>
{
};

// The collector load carries gain x the base current of the Ebers-Moll
// solution. The junctions stop re-linearising once they move less than
// 10 mV in a pass, which leaves the base-emitter voltage within 2 mV and
// the load within 1 mV of the exact solution.
TEST_P(BJTStage, ActiveRegionFollowsEbersMoll)
{
    const bool pnp = GetParam();
    PartCircuit c(stage(pnp, {{"PNP", pnp ? "true" : "false"}}));
    ASSERT_EQ(c.loadErrors().find("ERROR"), std::string::npos) << c.loadErrors();
    c.start();
    c.windows(3);
    const Operating expected = active_point(100, kDefaultThreshold);
    const double vbe = std::fabs(c.volt("BJT-1-base") - c.volt("BJT-1-emiter"));
    const double load = pnp ? c.volt("Rc-lPin") : 5 - c.volt("Rc-rPin");
    EXPECT_NEAR(vbe, expected.vbe, 2e-3);
    EXPECT_NEAR(load, expected.vLoad, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BJT, BJTStage, ::testing::Values(false, true),
                         tarnek_test::named_by([](bool pnp) { return pnp ? "Pnp" : "Npn"; }));

// A new gain or threshold during a run waits for the next step window:
// nothing is solved in between. Refused values change nothing.
TEST(BJT, ChangesDuringARunApplyAtTheNextWindow)
{
    PartCircuit c(stage(false));
    c.start();
    c.windows(3);
    const double before = c.volt("Rc-rPin");

    ASSERT_TRUE(c.set("BJT-1", "Gain", "50"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_EQ(c.volt("Rc-rPin"), before);
    c.windows(2);
    EXPECT_NEAR(5 - c.volt("Rc-rPin"), active_point(50, kDefaultThreshold).vLoad, 1e-3);

    ASSERT_TRUE(c.set("BJT-1", "Vcrit", "0.6"));
    c.windows(2);
    EXPECT_NEAR(5 - c.volt("Rc-rPin"), active_point(50, 0.6).vLoad, 1e-3);

    const double settled = c.volt("Rc-rPin");
    {
        StderrCapture err;
        EXPECT_FALSE(c.set("BJT-1", "Gain", "0"));
        EXPECT_FALSE(c.set("BJT-1", "Gain", "-1"));
    }
    c.windows(2);
    EXPECT_DOUBLE_EQ(c.value("BJT-1", "Gain"), 50);
    EXPECT_NEAR(c.volt("Rc-rPin"), settled, 1e-9);
}

// PNP set during a run on an NPN stage: the polarity flips at the next
// window, and the reversed transistor stops conducting.
TEST(BJT, PolarityFlipsAtTheNextWindow)
{
    PartCircuit c(stage(false));
    c.start();
    c.windows(3);
    const double conducting = c.volt("Rc-rPin");
    ASSERT_LT(conducting, 4.5);
    ASSERT_TRUE(c.set("BJT-1", "PNP", "true"));
    EXPECT_EQ(c.volt("Rc-rPin"), conducting);
    c.windows(3);
    EXPECT_NEAR(c.volt("Rc-rPin"), 5, 1e-6);
}

TEST(BJT, AnUnwiredBaseStampsOnlyThePinsWithNodes)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "Rc", {{"Resistance", "220"}})
                  + item("BJT", "BJT-1") + item("Ground", "Ground-1") + wire("Rail-1-outnod", "Rc-lPin")
                  + wire("Rc-rPin", "BJT-1-collector") + wire("BJT-1-emiter", "Ground-1-Gnd"));
    c.start();
    c.windows(3);
    EXPECT_EQ(c.node("BJT-1-base"), nullptr);
    EXPECT_NEAR(c.volt("BJT-1-collector"), 5, 1e-6);
}

}  // namespace
