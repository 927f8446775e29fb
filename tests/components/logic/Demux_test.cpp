// The demultiplexer: the selected output follows the data input, unused
// selects that read high count, and the output enable.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/Demux.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// One case: the three select levels, all of them wired whatever the address width, and the bit
// mask of outputs expected high while data-in is high.
struct DemuxCase
{
    const char* addressBits;
    std::vector<int> selects;  // S0, S1, S2 (all wired)
    unsigned word;             // the outputs with DI high
};

void PrintTo(const DemuxCase& c, std::ostream* os)
{
    *os << c.addressBits << " address bits, selects " << ::testing::PrintToString(c.selects);
}

class DemuxSelects : public ::testing::TestWithParam<DemuxCase>
{
};

TEST_P(DemuxSelects, TheSelectedOutputFollowsDataIn)
{
    const DemuxCase& k = GetParam();
    // The rail on in3 is the data input at 5 V; in0 to in2 are the selects S0 to S2.
    std::string text = item("Demux", "X-1", {{"Address_Bits", k.addressBits}}) + rail_on("X-1-in3", "5");
    for (int s = 0; s < 3; ++s)
        text += rail_on("X-1-in" + std::to_string(s), k.selects[static_cast<std::size_t>(s)] ? "5" : "0");
    PartCircuit c(text);
    c.start();
    c.windows(1);
    // Selects {1, 0, 1} pick output 1 + 4 = 5, so the word is 1 << 5, even with only 2 address
    // bits, because a high S2 still counts.
    EXPECT_EQ(out_word(c, "X-1", 8), k.word);
    // Lowering data-in drops every output; raising it again restores the same output, so the
    // selected output follows the data.
    ASSERT_TRUE(drive(c, "X-1-in3", false));
    c.windows(1);
    EXPECT_EQ(out_word(c, "X-1", 8), 0u);
    ASSERT_TRUE(drive(c, "X-1-in3", true));
    c.windows(1);
    EXPECT_EQ(out_word(c, "X-1", 8), k.word);
}

// Selects beyond "Address_Bits" that read high still count.
INSTANTIATE_TEST_SUITE_P(Demux, DemuxSelects,
                         ::testing::Values(DemuxCase{"3", {1, 0, 1}, 1u << 5}, DemuxCase{"3", {0, 0, 0}, 1u},
                                           DemuxCase{"3", {1, 1, 1}, 1u << 7}, DemuxCase{"2", {1, 0, 1}, 1u << 5},
                                           DemuxCase{"1", {0, 1, 0}, 1u << 2}),
                         tarnek_test::named_by([](const DemuxCase& c) {
                             return tarnek_test::test_name(c.addressBits, "bits", c.selects);
                         }));

// Each of the 8 outputs is wired to its own resistor, so the test can see which outputs keep a
// connector after the width change.
TEST(Demux, LoweringTheAddressBitsTakesTheOutputsOutOfRangeOffTheirWires)
{
    std::string text = item("Demux", "X-1");
    for (int k = 0; k < 8; ++k)
        text += item("Resistor", "R-" + std::to_string(k))
                + wire("X-1-out" + std::to_string(k), "R-" + std::to_string(k) + "-lPin");
    PartCircuit c(text);
    // With 2 address bits, only out0 to out3 (4 = 2^2 outputs) stay on their wires.
    ASSERT_TRUE(c.set("X-1", "Address_Bits", "2"));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(c.circuit()->getPin("X-1-out" + std::to_string(k))->getConnector() != nullptr, k < 4) << k;
    EXPECT_EQ(c.get("X-1")->getProperty("Address_Bits")->getType(), "uint");
}

TEST(Demux, TheOutputEnableHighPutsTheOutputsInHighImpedance)
{
    // in4 is the output enable; held at 5 V, it keeps the outputs in high impedance until it is
    // driven low.
    PartCircuit c(item("Demux", "X-1") + rail_on("X-1-in3", "5") + rail_on("X-1-in4", "5"));
    c.start();
    c.windows(1);
    EXPECT_TRUE(io_pin(c, "X-1-out0")->getStateZ());
    ASSERT_TRUE(drive(c, "X-1-in4", false));
    c.windows(1);
    EXPECT_FALSE(io_pin(c, "X-1-out0")->getStateZ());
    EXPECT_TRUE(out_high(c, "X-1-out0"));
}

}  // namespace
