// The operational amplifier: pins and properties, the nudge-and-secant
// iteration pass by pass, and settled outputs of followers, gain stages and
// open-loop stages against their closed forms.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/OpAmp.h"
#include "components/common/PartCircuit.h"
#include "framework/IoPin.h"
#include "kernel/eNode.h"

namespace {

using namespace part_test;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

// The iteration stops once the input difference and the target both move
// less than 5 uV in a pass; the output is then within some tens of
// microvolts of the loop's solution.
constexpr double kLoopTolerance = 5e-5;

// `volts` on the non-inverting input, the output fed back to the inverting
// input (through a divider of two 1 kOhm resistors when `gainOfTwo`), and
// a 1 kOhm load.
std::string follower(const std::string& volts, bool gainOfTwo = false, const Attributes& opamp = {})
{
    std::string text = item("Rail", "In", {{"Voltage", volts}}) + item("opAmp", "OpAmp-1", opamp)
                       + item("Resistor", "Load", {{"Resistance", "1 k"}}) + item("Ground", "Ground-1")
                       + item("Node", "Node-1", {{"Num", "3"}}) + wire("In-outnod", "OpAmp-1-inputNinv")
                       + wire("OpAmp-1-output", "Node-1-0") + wire("Node-1-1", "Load-lPin")
                       + wire("Load-rPin", "Ground-1-Gnd");
    if (!gainOfTwo)
        return text + wire("Node-1-2", "OpAmp-1-inputInv");
    return text + item("Resistor", "Rf", {{"Resistance", "1 k"}}) + item("Resistor", "Rg", {{"Resistance", "1 k"}})
           + item("Ground", "Ground-2") + item("Node", "Node-2", {{"Num", "3"}}) + wire("Node-1-2", "Rf-lPin")
           + wire("Rf-rPin", "Node-2-0") + wire("Node-2-1", "OpAmp-1-inputInv") + wire("Node-2-2", "Rg-lPin")
           + wire("Rg-rPin", "Ground-2-Gnd");
}

// `volts` on the non-inverting input, the inverting input grounded, the
// output into 1 kOhm: the output goes to a rail.
std::string open_loop(const std::string& volts, const Attributes& opamp = {}, const std::string& extra = "")
{
    return item("Rail", "In", {{"Voltage", volts}}) + item("opAmp", "OpAmp-1", opamp)
           + item("Resistor", "Load", {{"Resistance", "1 k"}}) + item("Ground", "Ground-1") + item("Ground", "Ground-2")
           + wire("In-outnod", "OpAmp-1-inputNinv") + wire("OpAmp-1-inputInv", "Ground-2-Gnd")
           + wire("OpAmp-1-output", "Load-lPin") + wire("Load-rPin", "Ground-1-Gnd") + extra;
}

TEST(OpAmp, NewAmplifierHasItsPinsAndDefaults)
{
    PartCircuit c(item("opAmp", "OpAmp-1"));
    OpAmp* op = c.get<OpAmp>("OpAmp-1");
    ASSERT_NE(op, nullptr);
    EXPECT_DOUBLE_EQ(c.value("OpAmp-1", "Gain"), 1000);
    EXPECT_DOUBLE_EQ(c.value("OpAmp-1", "Out_Imped"), 1e-9);
    EXPECT_EQ(c.prop("OpAmp-1", "Power_Pins"), "false");
    EXPECT_EQ(c.prop("OpAmp-1", "Switch_Pins"), "false");
    EXPECT_DOUBLE_EQ(c.value("OpAmp-1", "Volt_Pos"), 5);
    EXPECT_DOUBLE_EQ(c.value("OpAmp-1", "Volt_Neg"), 0);

    const struct
    {
        const char* id;
        int mode;  // IoPin mode; -1 for a plain pin
    } pins[] = {{"OpAmp-1-inputNinv", IoPin::input},
                {"OpAmp-1-inputInv", IoPin::input},
                {"OpAmp-1-output", IoPin::source},
                {"OpAmp-1-powerPos", -1},
                {"OpAmp-1-powerNeg", -1}};
    ASSERT_EQ(op->getPins().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        Pin* pin = op->getPins()[static_cast<std::size_t>(i)];
        EXPECT_EQ(pin->getId(), pins[i].id);
        EXPECT_EQ(pin->getIndex(), i);
        auto* io = dynamic_cast<IoPin*>(pin);
        EXPECT_EQ(io ? io->getPinMode() : -1, pins[i].mode) << pins[i].id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    OpAmp, PropertyUpdates,
    ::testing::Combine(::testing::Values("opAmp"),
                       ::testing::Values(UpdateCase{"GainStored", "Gain", "200", true, 200, ""},
                                         UpdateCase{"GainZero", "Gain", "0", true, 0, ""},
                                         UpdateCase{"GainNegativeRefused", "Gain", "-5", false, 1000,
                                                    "Error: Part-1 Gain: \"-5\" is less than 0\n"},
                                         UpdateCase{"GainNotFinite", "Gain", "inf", false, 1000,
                                                    "Error: Part-1 Gain: \"inf\" is not a finite number\n"},
                                         UpdateCase{"OutImpedStored", "Out_Imped", "50", true, 50, ""},
                                         UpdateCase{"OutImpedZeroFloor", "Out_Imped", "0", true, 1e-9, ""},
                                         UpdateCase{"OutImpedNegativeFloor", "Out_Imped", "-3", true, 1e-9, ""},
                                         UpdateCase{"RailNotFinite", "Volt_Pos", "nan", false, 5,
                                                    "Error: Part-1 Volt_Pos: \"nan\" is not a finite number\n"},
                                         UpdateCase{"NegativeRail", "Volt_Neg", "-12", true, -12, ""})),
    active_test::update_name);

TEST(OpAmp, AnUnwiredAmplifierIsSettledAtOnce)
{
    PartCircuit c(item("opAmp", "OpAmp-1"));
    OpAmp* op = c.get<OpAmp>("OpAmp-1");
    c.start();
    c.sim()->setConverged(true);
    op->voltChanged();
    EXPECT_TRUE(c.sim()->isConverged());
    EXPECT_EQ(op->getLastOut(), 0.0);
}

// A follower driven pass by pass, the inverting input (the output's node)
// set to each stamped output as a solve would: a nudge of 1 uV, then the
// secant step to 2 V x 1000 / 1001, again a nudge and a secant step, then
// settled. Every unsettled pass clears the converged flag.
TEST(OpAmp, FollowerAlternatesNudgeAndSecantSteps)
{
    PartCircuit c(follower("2"));
    OpAmp* op = c.get<OpAmp>("OpAmp-1");
    c.start();
    op->initialize();  // from rest, whatever the start solved
    eNode* input = c.node("OpAmp-1-inputNinv");
    eNode* output = c.node("OpAmp-1-output");
    input->setVolt(2);
    output->setVolt(0);
    const double solution = 2 * 1000.0 / 1001;

    const double expected[] = {1e-6, solution, solution + 1e-6, solution};
    for (double out : expected) {
        c.sim()->setConverged(true);
        op->voltChanged();
        EXPECT_FALSE(c.sim()->isConverged());
        EXPECT_NEAR(op->getLastOut(), out, 1e-9);
        output->setVolt(op->getLastOut());
    }
    c.sim()->setConverged(true);
    op->voltChanged();
    EXPECT_TRUE(c.sim()->isConverged());
}

struct LoopCase
{
    const char* name;
    const char* volts;
    bool gainOfTwo;
    Attributes opamp;
    double output;
};

void PrintTo(const LoopCase& l, std::ostream* os)
{
    *os << l.name;
}

class OpAmpLoops : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(OpAmpLoops, SettleAtTheLoopSolution)
{
    const LoopCase& l = GetParam();
    PartCircuit c(follower(l.volts, l.gainOfTwo, l.opamp));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), l.output, kLoopTolerance);
    EXPECT_NE(c.sim()->getWarningCode(), Simulator::kWarningNonLinear);
}

// A follower gives V x G / (G + 1), a gain-of-two stage V x G / (1 + G / 2),
// both limited to the rails.
INSTANTIATE_TEST_SUITE_P(
    OpAmp, OpAmpLoops,
    ::testing::Values(LoopCase{"Follower2V", "2", false, {}, 2 * 1000.0 / 1001},
                      LoopCase{"Follower7VAtTheRail", "7", false, {}, 5},
                      LoopCase{"Follower7VUnderA12VRail", "7", false, {{"Volt_Pos", "12"}}, 7 * 1000.0 / 1001},
                      LoopCase{"GainOfTwoFrom1V", "1", true, {}, 1000.0 / 501},
                      LoopCase{"GainOf100", "2", false, {{"Gain", "100"}}, 2 * 100.0 / 101},
                      LoopCase{
                          "NegativeInputUnderANegativeRail", "-3", false, {{"Volt_Neg", "-5"}}, -3 * 1000.0 / 1001},
                      LoopCase{"NegativeInputAtTheLowerRail", "-3", false, {}, 0},
                      LoopCase{"GainZeroSettlesAtZero", "2", false, {{"Gain", "0"}}, 0}),
    tarnek_test::named_by(&LoopCase::name));

// "Gain" changed during a run: from the next window the follower settles at
// 2 V x G / (G + 1) for the new gain, with no non-linear warning.
TEST(OpAmp, AFollowerFollowsItsGainThroughChangesDuringARun)
{
    PartCircuit c(follower("2"));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 2 * 1000.0 / 1001, kLoopTolerance);
    for (const double gain : {10.0, 100.0}) {
        ASSERT_TRUE(c.set("OpAmp-1", "Gain", std::to_string(gain)));
        c.windows(3);
        EXPECT_NEAR(c.volt("OpAmp-1-output"), 2 * gain / (gain + 1), kLoopTolerance) << "gain " << gain;
        EXPECT_NE(c.sim()->getWarningCode(), Simulator::kWarningNonLinear) << "gain " << gain;
    }
}

// Open loop with a positive difference, the output ends exactly at the
// positive rail.
TEST(OpAmp, OpenLoopEndsExactlyAtThePositiveRail)
{
    PartCircuit c(open_loop("1"));
    c.start();
    c.windows(3);
    EXPECT_EQ(c.get<OpAmp>("OpAmp-1")->getLastOut(), 5.0);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 5, 1e-6);
}

// The output drives its load through "Out_Imped": set before a run it is
// applied at once; during a run at the next window, where the output keeps
// its voltage behind the new impedance.
TEST(OpAmp, OutputImpedanceDividesWithTheLoad)
{
    PartCircuit c(open_loop("1", {{"Out_Imped", "1 k"}}));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 2.5, 1e-9);

    ASSERT_TRUE(c.set("OpAmp-1", "Out_Imped", "3 k"));
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 2.5, 1e-9);
    c.windows(2);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 1.25, 1e-9);
}

// The supply pins give the rails only with "Power_Pins"; "Power_Pins" false
// takes their wires away at once, and the next start runs on "Volt_Pos".
TEST(OpAmp, SupplyPinsGiveTheRailsOnlyWhenUsed)
{
    const std::string supply = item("Rail", "Supply", {{"Voltage", "12"}}) + wire("Supply-outnod", "OpAmp-1-powerPos");
    {
        PartCircuit c(open_loop("1", {}, supply));
        c.start();
        c.windows(3);
        EXPECT_NEAR(c.volt("OpAmp-1-output"), 5, 1e-6);
    }
    PartCircuit c(open_loop("1", {{"Power_Pins", "true"}}, supply));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 12, 1e-6);

    ASSERT_TRUE(c.set("OpAmp-1", "Power_Pins", "false"));
    EXPECT_EQ(c.circuit()->getPin("OpAmp-1-powerPos")->getConnector(), nullptr);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.stop();
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 5, 1e-6);
}

// "Volt_Pos" and "Gain" during a run wait for the next window; a refused
// gain changes nothing.
TEST(OpAmp, ChangesDuringARunApplyAtTheNextWindow)
{
    PartCircuit c(follower("7"));
    c.start();
    c.windows(3);
    ASSERT_NEAR(c.volt("OpAmp-1-output"), 5, kLoopTolerance);

    ASSERT_TRUE(c.set("OpAmp-1", "Volt_Pos", "12"));
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 5, kLoopTolerance);
    c.windows(2);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 7 * 1000.0 / 1001, kLoopTolerance);

    StderrCapture err;
    EXPECT_FALSE(c.set("OpAmp-1", "Gain", "-5"));
    c.windows(2);
    EXPECT_DOUBLE_EQ(c.value("OpAmp-1", "Gain"), 1000);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 7 * 1000.0 / 1001, kLoopTolerance);
}

TEST(OpAmp, SwitchPinsIsStoredOnly)
{
    PartCircuit c(open_loop("1", {{"Switch_Pins", "true"}}));
    EXPECT_EQ(c.prop("OpAmp-1", "Switch_Pins"), "true");
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("OpAmp-1-output"), 5, 1e-6);
}

}  // namespace
