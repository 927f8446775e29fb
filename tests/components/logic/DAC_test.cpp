// The DAC: the converted voltage after the gate delay, one event for two
// changes within it, inversion, the start of a run and "Num_Bits".

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/logic/DAC.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Builds the id of input pin k of the DAC "C-1", so input(7) is "C-1-in7", the pin these tests
// treat as the highest of the 8 bits.
std::string input(int k)
{
    return "C-1-in" + std::to_string(k);
}

// The DAC "C-1" with rails on its 8 inputs and 1 MOhm on its output.
std::string dac(const Attributes& attributes = {})
{
    // The 1 MOhm load runs from the single output to ground, so the output node settles to a
    // voltage that loaded() can predict.
    std::string text = item("DAC", "C-1", attributes) + item("Resistor", "Load-1", {{"Resistance", "1 M"}})
                       + item("Ground", "G-1") + wire("C-1-out0", "Load-1-lPin") + wire("Load-1-rPin", "G-1-Gnd");
    // Every input gets a rail, so each bit can be driven later; each rail starts low, since
    // all-low inputs invert to full scale.
    for (int k = 0; k < 8; ++k)
        text += rail_on(input(k));
    return text;
}

// The output high level through 40 ohm into 1 MOhm.
double loaded(double volts)
{
    // A divider of the pin's 40 ohm into the 1 MOhm load; for example, 5 V gives 5e6 / 1000040,
    // about 4.9998 V.
    return volts * 1e6 / (1e6 + 40);
}

// One delay case: the step size, the DAC attributes, and window counts taken from the moment both
// inputs are driven.
struct DelayCase
{
    const char* name;
    const char* step;  // reactive step, ps
    Attributes attributes;
    int before;  // windows that end before the delay is over
    int after;   // windows that end after it
};

void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.name << ": step " << c.step << " ps, " << updates_text(c.attributes);
}

class DacDelay : public ::testing::TestWithParam<DelayCase>
{
};

// Bits 0 and 7 are driven in the same window, so the code is 1 + 128 = 129 and the ideal level is
// 129 * 5 / 255, about 2.5294 V, or about 2.5293 V under load.
TEST_P(DacDelay, TheOutputTakesTheValueAfterGateDelayTimesGates)
{
    const DelayCase& k = GetParam();
    PartCircuit c(dac(k.attributes), std::string("reaStep=\"") + k.step + "\"");
    c.start();
    c.windows(2);
    ASSERT_TRUE(drive(c, input(0), true));
    ASSERT_TRUE(drive(c, input(7), true));
    c.windows(k.before);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(5.0), 1e-6) << "still the starting level";
    // This runs the remaining windows, so k.after windows have passed since the drive in total.
    c.windows(k.after - k.before);
    EXPECT_NEAR(c.get<DAC>("C-1")->getOutPins()[0]->getOutHighV(), 129 * 5.0 / 255, 1e-12);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(129 * 5.0 / 255), 1e-6);
    EXPECT_NEAR(c.volt("C-1-out0"), 2.5293, 1e-4);
}

// With 40 ps steps, 2 windows (80 ps) are still early and 3 (120 ps) are late; with 1000 ps steps
// and 3 gates, 2000 ps is early and 4000 ps is late, around 3 x 1000 ps; with a negative gate
// count the value is there after the first window.
INSTANTIATE_TEST_SUITE_P(DAC, DacDelay,
                         ::testing::Values(DelayCase{"Default100ps", "40", {}, 2, 3},
                                           DelayCase{
                                               "OneNsThreeGates", "1000", {{"Tpd_ps", "1000"}, {"pd_n", "3"}}, 2, 4},
                                           DelayCase{"NegativeGatesNoDelay", "40", {{"pd_n", "-2"}}, 0, 1}),
                         tarnek_test::named_by(&DelayCase::name));

// The second change within the delay finds the event queued: one event, at
// the time of the first change, with the value of the second.
TEST(DAC, TwoChangesWithinTheDelayGiveOneEventWithTheNewestValue)
{
    // The step is 400 ps and the delay 1000 ps, so the second drive, one window after the first,
    // lands inside the delay.
    PartCircuit c(dac({{"Tpd_ps", "1000"}}), "reaStep=\"400\"");
    c.start();
    c.windows(2);
    ASSERT_TRUE(drive(c, input(0), true));
    c.windows(1);
    ASSERT_TRUE(drive(c, input(7), true));
    // Only the output of the two following runs is captured, which is where the repeated event is
    // reported.
    StdoutCapture out;
    // Two more windows bring the time to 400 + 800 = 1200 ps after the first change, which is past
    // the single 1000 ps event.
    c.sim()->runCircuit();
    c.sim()->runCircuit();
    EXPECT_NE(out.text().find("Warning: Simulator::addEvent Repeated event"), std::string::npos) << out.text();
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(129 * 5.0 / 255), 1e-6) << "1200 ps after the first change";
}

TEST(DAC, InvertedInputsAllLowGiveFullScale)
{
    // With inverted inputs, all-low rails read as code 255, which is 5 V, the same as the level a
    // run starts at.
    PartCircuit c(dac({{"Invert_Inputs", "true"}}));
    c.start();
    c.windows(1);
    ASSERT_TRUE(c.set("Rail-" + input(3), "Voltage", "0.1"));  // still low: a change of a node
    c.windows(1);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(5.0), 1e-6);
    // Driving bit 0 high clears it after inversion, which gives code 254.
    ASSERT_TRUE(drive(c, input(0), true));
    c.windows(1);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(254 * 5.0 / 255), 1e-6);
}

TEST(DAC, ARunStartsAtThePinsHighLevelUntilAnInputChanges)
{
    PartCircuit c(dac());
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(5.0), 1e-6) << "the family's high level";
    ASSERT_TRUE(drive(c, input(1), true));
    c.windows(1);
    // Stopping and starting again shows that the last converted level, code 2 from input 1,
    // carries into the new run.
    c.stop();
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("C-1-out0"), loaded(2 * 5.0 / 255), 1e-6) << "the last converted voltage";
}

TEST(DAC, VrefScalesTheOutputWhateverItsSign)
{
    // A negative Vref flips the sign, so bit 7 alone gives -2 * 128 / 255 V.
    PartCircuit c(dac({{"Vref", "-2"}}));
    c.start();
    c.windows(1);
    ASSERT_TRUE(drive(c, input(7), true));
    c.windows(1);
    EXPECT_NEAR(c.get<DAC>("C-1")->getOutPins()[0]->getOutHighV(), -2.0 * 128 / 255, 1e-12);
}

struct BitsCase
{
    const char* text;
    bool accepted;
    int bits;
};

void PrintTo(const BitsCase& c, std::ostream* os)
{
    *os << "Num_Bits \"" << c.text << "\"";
}

class DacBits : public ::testing::TestWithParam<BitsCase>
{
};

// An accepted Num_Bits rebuilds the inputs and stops the run; a refused one writes to stderr,
// keeps 8 inputs and leaves the run going. The cases accept 4, 8 and 31 and refuse 0, -1, 32 and
// 100000.
TEST_P(DacBits, RebuildThePinsOrAreRefused)
{
    PartCircuit c(item("DAC", "C-1"));
    c.start();
    StderrCapture err;
    EXPECT_EQ(c.set("C-1", "Num_Bits", GetParam().text), GetParam().accepted);
    EXPECT_EQ(err.text().empty(), GetParam().accepted) << err.text();
    EXPECT_EQ(c.get<DAC>("C-1")->getNumInputs(), GetParam().bits);
    EXPECT_EQ(c.get<DAC>("C-1")->getNumOutputs(), 1);
    EXPECT_EQ(c.sim()->simState(), GetParam().accepted ? Simulator::kStopped : Simulator::kRunning);
}

INSTANTIATE_TEST_SUITE_P(DAC, DacBits,
                         ::testing::Values(BitsCase{"8", true, 8}, BitsCase{"4", true, 4}, BitsCase{"31", true, 31},
                                           BitsCase{"0", false, 8}, BitsCase{"-1", false, 8}, BitsCase{"32", false, 8},
                                           BitsCase{"100000", false, 8}),
                         tarnek_test::named_by(&BitsCase::text));

}  // namespace
