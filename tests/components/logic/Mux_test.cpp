// The multiplexer: select tables for 1 to 3 address bits (unused selects
// that read high count), "Address_Bits" and the output enable.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/Mux.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Data inputs D0 to D7 are pins in0 to in7.
std::string data(int k)
{
    return "M-1-in" + std::to_string(k);
}

std::string select(int k)
{
    // Select k is pin in(8 + k), so the three selects are in8 to in10.
    return "M-1-in" + std::to_string(8 + k);
}

struct SelectCase
{
    int addressBits;
    bool invert;
    std::vector<int> selects;  // levels of the wired selects S0 ... S(addressBits - 1)
    int chosen;                // the data input Y follows
};

void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.addressBits << " address bits" << (c.invert ? " inverted" : "") << ", selects "
        << ::testing::PrintToString(c.selects);
}

class MuxSelects : public ::testing::TestWithParam<SelectCase>
{
};

// Only the selects in use are wired; with "Invert_Inputs" an open select
// reads high and still counts.
TEST_P(MuxSelects, YFollowsTheChosenDataInputAndNotYItsInverse)
{
    const SelectCase& k = GetParam();
    std::string text =
        item("Mux", "M-1",
             {{"Address_Bits", std::to_string(k.addressBits)}, {"Invert_Inputs", k.invert ? "true" : "false"}});
    for (int d = 0; d < 8; ++d)
        text += rail_on(data(d));
    for (std::size_t s = 0; s < k.selects.size(); ++s)
        text += rail_on(select(static_cast<int>(s)), k.selects[s] ? "5" : "0");
    PartCircuit c(text);
    c.start();
    for (bool level : {true, false}) {
        // The chosen input reads `level`, every other input the opposite.
        for (int d = 0; d < 8; ++d)
            ASSERT_TRUE(drive(c, data(d), (d == k.chosen) == (level != k.invert)));
        c.windows(1);
        EXPECT_EQ(out_high(c, "M-1-out0"), level) << "Y";
        EXPECT_EQ(out_high(c, "M-1-out1"), !level) << "!Y";
    }
}

// Inverted cases count open selects as 1. With one bit and S0 driven high, S0 reads 0 while S1 and
// S2 read 1, giving 110 = 6. With two bits and S0 low, S1 high, the reads are S0 1, S1 0, S2 1,
// giving 101 = 5.
INSTANTIATE_TEST_SUITE_P(Mux, MuxSelects,
                         ::testing::Values(SelectCase{3, false, {0, 0, 0}, 0}, SelectCase{3, false, {1, 0, 0}, 1},
                                           SelectCase{3, false, {0, 1, 1}, 6}, SelectCase{3, false, {1, 1, 1}, 7},
                                           SelectCase{2, false, {1, 1}, 3}, SelectCase{1, false, {1}, 1},
                                           SelectCase{1, true, {1}, 6}, SelectCase{1, true, {0}, 7},
                                           SelectCase{2, true, {0, 1}, 5}),
                         tarnek_test::named_by([](const SelectCase& c) {
                             return tarnek_test::test_name(c.addressBits, c.invert ? "bits_inverted" : "bits",
                                                           c.selects);
                         }));

TEST(Mux, AddressBitsAreClampedAndLoweringThemTakesPinsOffForGood)
{
    std::string text = item("Mux", "M-1");
    for (int k = 0; k < 11; ++k)
        text += rail_on("M-1-in" + std::to_string(k));
    PartCircuit c(text);
    // A pin counts as wired while it still has a connector.
    auto wired = [&c](int k) { return c.circuit()->getPin("M-1-in" + std::to_string(k))->getConnector() != nullptr; };

    c.start();
    ASSERT_TRUE(c.set("M-1", "Address_Bits", "3"));  // the present value: nothing happens
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    // 9 is bounded to 3, the present value, yet the set still stops the run. All eleven rails stay
    // wired.
    ASSERT_TRUE(c.set("M-1", "Address_Bits", "9"));  // clamped to 3, still a change: the run stops
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(c.value("M-1", "Address_Bits"), 3);
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(wired(k)) << k;

    // 0 is bounded up to 1. Only D0, D1 and S0 (in0, in1, in8) keep their wires.
    ASSERT_TRUE(c.set("M-1", "Address_Bits", "0"));
    EXPECT_EQ(c.value("M-1", "Address_Bits"), 1);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(wired(k), k < 2 || k == 8) << k;
    // Raising the bits again brings back the pins but not the wires removed before.
    ASSERT_TRUE(c.set("M-1", "Address_Bits", "3"));
    EXPECT_FALSE(wired(9));
    EXPECT_EQ(c.get("M-1")->getProperty("Address_Bits")->getType(), "int");
}

TEST(Mux, TheOutputEnableHighPutsBothOutputsInHighImpedance)
{
    // in11 is the output enable. Driven high, it puts both outputs in high impedance.
    PartCircuit c(item("Mux", "M-1") + rail_on(data(0), "5") + rail_on("M-1-in11", "5"));
    c.start();
    c.windows(1);
    EXPECT_TRUE(io_pin(c, "M-1-out0")->getStateZ());
    EXPECT_TRUE(io_pin(c, "M-1-out1")->getStateZ());
    ASSERT_TRUE(drive(c, "M-1-in11", false));
    c.windows(1);
    // Driven low, the outputs drive again. Y follows D0 at 5 V, since the unwired selects choose
    // input 0.
    EXPECT_FALSE(io_pin(c, "M-1-out0")->getStateZ());
    EXPECT_TRUE(out_high(c, "M-1-out0"));
}

}  // namespace
