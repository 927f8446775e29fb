// The 4 to 10/16 decoder: one output high per value, the 10-output limit,
// the start rule and the output enable.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/BcdToDec.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Tests the BCD to decimal decoder that decoder() builds with rails on its four data inputs. Each
// case drives a value, forces a change on input 0, runs a window and expects the output word to
// have one set bit, or to be 0 when ten outputs leave the value without an output. Other tests
// check the first windows of a run under Invert_Inputs, switching _16_Bits during a run, and the
// output enable on in4.
std::string input(int k)
{
    return "D-1-in" + std::to_string(k);
}

std::string decoder(const Attributes& attributes = {})
{
    return item("BcdToDec", "D-1", attributes) + rails_on({input(0), input(1), input(2), input(3)});
}

struct ValueCase
{
    int value;
    bool sixteen;
    unsigned word;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.value << (c.sixteen ? " of sixteen" : " of ten");
}

class DecoderValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(DecoderValues, DriveTheOutputOfTheirNumberAlone)
{
    const ValueCase& k = GetParam();
    PartCircuit c(decoder({{"_16_Bits", k.sixteen ? "true" : "false"}}));
    // The _16_Bits attribute sets the output count to 16 when true and to 10 when false, which
    // also sets how wide a word out_word reads.
    const int outputs = k.sixteen ? 16 : 10;
    ASSERT_EQ(c.get<BcdToDec>("D-1")->getNumOutputs(), outputs);
    c.start();
    c.windows(1);
    for (int bit = 0; bit < 4; ++bit)
        ASSERT_TRUE(drive(c, input(bit), (k.value >> bit) & 1));
    // A change of a watched node even when the value is 0.
    ASSERT_TRUE(c.set("Rail-" + input(0), "Voltage", (k.value & 1) ? "4" : "1"));
    c.windows(1);
    // For example, value 12 gives 0 with ten outputs, but sets bit 12 (4096) with sixteen.
    EXPECT_EQ(out_word(c, "D-1", outputs), k.word);
}

INSTANTIATE_TEST_SUITE_P(BcdToDec, DecoderValues,
                         ::testing::Values(ValueCase{0, false, 1u}, ValueCase{9, false, 1u << 9},
                                           ValueCase{12, false, 0u}, ValueCase{12, true, 1u << 12},
                                           ValueCase{15, true, 1u << 15}),
                         tarnek_test::named_by([](const ValueCase& c) {
                             return tarnek_test::test_name(c.value, c.sixteen ? "Sixteen" : "Ten");
                         }));

TEST(BcdToDec, EveryRunStartsWithOutput0HighWhateverTheInputs)
{
    // With Invert_Inputs, rails held at their starting 0 V are read as 15.
    PartCircuit c(decoder({{"Invert_Inputs", "true"}}));
    c.start();
    c.windows(2);
    EXPECT_EQ(out_word(c, "D-1", 10), 1u) << "inputs read 15 but held at 0 V never change";
    ASSERT_TRUE(drive(c, input(0), true));
    c.windows(1);
    EXPECT_EQ(out_word(c, "D-1", 10), 0u) << "value 14 has no output";
}

TEST(BcdToDec, SixteenBitsRebuildsTheOutputsAndStopsTheRun)
{
    PartCircuit c(decoder());
    c.start();
    // Switching to sixteen outputs stops the run and adds pins up to out15; switching back removes
    // them, while the output enable in4 stays.
    ASSERT_TRUE(c.set("D-1", "_16_Bits", "true"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_NE(c.circuit()->getPin("D-1-out15"), nullptr);
    ASSERT_TRUE(c.set("D-1", "_16_Bits", "false"));
    EXPECT_EQ(c.circuit()->getPin("D-1-out15"), nullptr);
    EXPECT_NE(c.circuit()->getPin("D-1-in4"), nullptr);
}

TEST(BcdToDec, TheOutputEnableHighPutsTheOutputsInHighImpedance)
{
    // A rail at 5 V on in4 holds every output in high impedance until it goes low.
    PartCircuit c(decoder() + rail_on("D-1-in4", "5"));
    c.start();
    c.windows(1);
    EXPECT_TRUE(io_pin(c, "D-1-out0")->getStateZ());
    EXPECT_TRUE(io_pin(c, "D-1-out9")->getStateZ());
    ASSERT_TRUE(drive(c, "D-1-in4", false));
    c.windows(1);
    EXPECT_FALSE(io_pin(c, "D-1-out0")->getStateZ());
    EXPECT_TRUE(out_high(c, "D-1-out0"));
}

}  // namespace
