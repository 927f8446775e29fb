// The 10/16 to 4 priority encoder: the highest line wins, the last line is
// never read, and the output enable.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/DecToBcd.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// This is the id of encoder input k; only the lines listed in a case get a rail, and the others
// stay open.
std::string line(int k)
{
    return "E-1-in" + std::to_string(k);
}

// One case: the lines raised to 5 V and the expected 4-bit output word.
struct PriorityCase
{
    bool sixteen;
    std::vector<int> high;
    unsigned value;
};

void PrintTo(const PriorityCase& c, std::ostream* os)
{
    *os << (c.sixteen ? "sixteen" : "ten") << " inputs, high " << ::testing::PrintToString(c.high);
}

class Priorities : public ::testing::TestWithParam<PriorityCase>
{
};

TEST_P(Priorities, TheHighestLineGivesTheValue)
{
    const PriorityCase& k = GetParam();
    std::string text = item("DecToBcd", "E-1", {{"_16_Bits", k.sixteen ? "true" : "false"}});
    for (int i : k.high)
        text += rail_on(line(i), "5");
    PartCircuit c(text);
    c.start();
    c.windows(1);
    EXPECT_EQ(out_word(c, "E-1", 4), k.value);
}

INSTANTIATE_TEST_SUITE_P(DecToBcd, Priorities,
                         ::testing::Values(PriorityCase{false, {0}, 1}, PriorityCase{false, {2, 6}, 7},
                                           PriorityCase{false, {8}, 9}, PriorityCase{false, {9}, 0},
                                           PriorityCase{false, {0, 9}, 1}, PriorityCase{true, {14}, 15},
                                           PriorityCase{true, {9, 3}, 10}),
                         tarnek_test::named_by([](const PriorityCase& c) {
                             return tarnek_test::test_name(c.sixteen ? "Sixteen" : "Ten", "High", c.high);
                         }));

// With ten inputs, the id "E-1-in15" names the output enable pin. After the switch to sixteen
// inputs it names the sixteenth input, and the output enable pin still exists.
TEST(DecToBcd, SixteenLinesGiveTheLastLineTheIdOfTheOutputEnable)
{
    PartCircuit c(item("DecToBcd", "E-1"));
    auto* encoder = c.get<DecToBcd>("E-1");
    ASSERT_EQ(encoder->getNumInputs(), 10);
    EXPECT_EQ(c.circuit()->getPin("E-1-in15"), encoder->getOePin());
    ASSERT_TRUE(c.set("E-1", "_16_Bits", "true"));
    ASSERT_EQ(encoder->getNumInputs(), 16);
    EXPECT_EQ(c.circuit()->getPin("E-1-in15"), encoder->getInPins()[15]);
    EXPECT_NE(encoder->getOePin(), nullptr);
}

TEST(DecToBcd, TheOutputEnableHighPutsTheOutputsInHighImpedance)
{
    PartCircuit c(item("DecToBcd", "E-1") + rail_on(line(2), "5") + rail_on("E-1-in15", "5"));
    c.start();
    c.windows(1);
    EXPECT_TRUE(io_pin(c, "E-1-out0")->getStateZ());
    ASSERT_TRUE(drive(c, "E-1-in15", false));
    c.windows(1);
    EXPECT_FALSE(io_pin(c, "E-1-out0")->getStateZ());
    EXPECT_EQ(out_word(c, "E-1", 4), 3u);
}

}  // namespace
