// The ADC: codes for input voltages against the reference, the 0.1 step
// bias, the clamps at both ends, and the refused settings.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/logic/ADC.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Checks the ADC part in small circuits where a rail drives its input, one window runs and the
// output word is read back as a number. The parameterized cases pair a bit count and an input
// voltage with the expected code. A second test changes the rail voltage and then Vref while the
// run goes on. The refusal cases give Vref or Num_Bits bad text and check the exact error line,
// that the run keeps going and that the defaults of 5 V and 8 outputs stay.
struct CodeCase
{
    // Kept as text because it is handed to the part as a property value; the test turns it into
    // the output width with std::stoi.
    const char* bits;
    const char* volts;
    unsigned code;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.bits << " bits, " << c.volts << " V";
}

class AdcCodes : public ::testing::TestWithParam<CodeCase>
{
};

// The code is the integer part of v x (2^bits - 1) / Vref + 0.1: with 1 bit, 4.49 V gives 0.998,
// so 0, and 4.51 V gives 1.002, so 1; with 4 bits, 2.5 V gives 7.6, so 7.
TEST_P(AdcCodes, AreTheTruncatedScaledVoltage)
{
    const CodeCase& k = GetParam();
    PartCircuit c(item("ADC", "A-1", {{"Num_Bits", k.bits}}) + rail_on("A-1-in0", k.volts));
    c.start();
    c.windows(1);
    // out_word reads only as many outputs as the bit count, so a 1-bit case compares out0 alone.
    EXPECT_EQ(out_word(c, "A-1", std::stoi(k.bits)), k.code);
}

// x = v x 255 / 5 + 0.1: 2.5 V gives 127.6, 1.98 V 101.08, 1.96 V 100.06.
INSTANTIATE_TEST_SUITE_P(ADC, AdcCodes,
                         ::testing::Values(CodeCase{"8", "0", 0}, CodeCase{"8", "2.5", 127}, CodeCase{"8", "5", 255},
                                           CodeCase{"8", "7", 255}, CodeCase{"8", "-1", 0}, CodeCase{"8", "1.98", 101},
                                           CodeCase{"8", "1.96", 100}, CodeCase{"1", "4.49", 0},
                                           CodeCase{"1", "4.51", 1}, CodeCase{"4", "2.5", 7}),
                         tarnek_test::named_by([](const CodeCase& c) {
                             // Builds each case's name from its bits and volts texts with their
                             // units.
                             return tarnek_test::test_name(c.bits, "bits", c.volts, "V");
                         }));

// With the default Vref of 5 V and 8 bits, 1 V gives 51.1, so 51, and 4 V gives 204.1, so 204;
// with Vref at 2 V, 1 V gives 127.5 + 0.1, so 127.
TEST(ADC, FollowsItsInputDuringTheRun)
{
    PartCircuit c(item("ADC", "A-1") + rail_on("A-1-in0", "1"));
    c.start();
    c.windows(1);
    EXPECT_EQ(out_word(c, "A-1", 8), 51u);
    // The rail made by rail_on is addressed as "Rail-" followed by the pin it drives.
    ASSERT_TRUE(c.set("Rail-A-1-in0", "Voltage", "4"));
    c.windows(1);
    EXPECT_EQ(out_word(c, "A-1", 8), 204u);
    // Both changes come before the next window, so the reading uses the new Vref and the new
    // voltage together.
    ASSERT_TRUE(c.set("A-1", "Vref", "2"));
    ASSERT_TRUE(c.set("Rail-A-1-in0", "Voltage", "1"));
    c.windows(1);
    EXPECT_EQ(out_word(c, "A-1", 8), 127u);
}

struct RefusalCase
{
    const char* property;
    const char* text;
    const char* line;  // what the error stream holds afterwards
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class AdcRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(AdcRefusals, ChangeNothingAndTheRunGoesOn)
{
    PartCircuit c(item("ADC", "A-1"));
    c.start();
    // The capture starts after start(), so it holds only what the refused set writes.
    StderrCapture err;
    EXPECT_FALSE(c.set("A-1", GetParam().property, GetParam().text));
    EXPECT_EQ(err.text(), GetParam().line);
    // A refused value neither stops the run nor changes Vref or the output count.
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_EQ(c.value("A-1", "Vref"), 5);
    EXPECT_EQ(c.get<ADC>("A-1")->getNumOutputs(), 8);
}

INSTANTIATE_TEST_SUITE_P(
    ADC, AdcRefusals,
    ::testing::Values(RefusalCase{"Vref", "0", "Error: A-1 Vref: \"0\" is not above 0\n"},
                      RefusalCase{"Vref", "-5", "Error: A-1 Vref: \"-5\" is not above 0\n"},
                      RefusalCase{"Vref", "nan", "Error: A-1 Vref: \"nan\" is not a finite number\n"},
                      RefusalCase{"Vref", "inf", "Error: A-1 Vref: \"inf\" is not a finite number\n"},
                      RefusalCase{"Num_Bits", "0", "Error: A-1 Num_Bits: \"0\" is not within 1 to 31\n"},
                      RefusalCase{"Num_Bits", "32", "Error: A-1 Num_Bits: \"32\" is not within 1 to 31\n"},
                      RefusalCase{"Num_Bits", "100000", "Error: A-1 Num_Bits: \"100000\" is not within 1 to 31\n"}),
    tarnek_test::named_by([](const RefusalCase& c) { return tarnek_test::test_name(c.property, c.text); }));

}  // namespace
