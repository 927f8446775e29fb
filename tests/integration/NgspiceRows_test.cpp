// The engine's points equal ngspice's own run of the same netlist, row for
// row and bit for bit: the command-line program in batch mode is the
// reference (the shared library computes the same numbers). XSPICE
// netlists give the same events whatever ran before them.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TestNames.h"
#include "support/AnalysisHost.h"
#include "support/NgspiceBatch.h"

namespace {

using nlohmann::json;
using tarnek_test::AnalysisHost;
using tarnek_test::RawPlot;
using tarnek_test::reply_points;
using tarnek_test::reply_probe;

using Points = std::vector<std::pair<double, double>>;

struct RowCase
{
    const char* what;
    const char* netlist;
    const char* node;  // probed (analog) node, as the host names it
    const char* list;  // the probe's list to compare ("voltData", "gainData")
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.what;
}

// The reference points of the node's vector: (scale, value) per row of the
// first plot, or (frequency, gain in dB) for an AC plot.
Points reference_points(const RawPlot& plot, const std::string& vector)
{
    Points points;
    const std::optional<std::size_t> column = plot.column(vector);
    if (!column)
        return points;
    for (const auto& row : plot.rows) {
        const auto [re, im] = row[*column];
        const bool ac = plot.name.find("AC") != std::string::npos;
        points.emplace_back(row[0].first, ac ? 20.0 * std::log10(std::hypot(re, im)) : re);
    }
    return points;
}

class NgspiceRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(NgspiceRows, EqualNgspicesOwnRun)
{
    const RowCase c = GetParam();
    AnalysisHost host;
    const std::vector<RawPlot> plots = tarnek_test::ngspice_batch_run(c.netlist, host.engine().runFolder());
    ASSERT_FALSE(plots.empty()) << "ngspice -b gave no plot";
    const Points expected = reference_points(plots.front(), std::string("v(") + c.node + ")");
    ASSERT_FALSE(expected.empty());

    ASSERT_TRUE(host.addProbe(c.node));
    const json reply = host.run(c.netlist);
    const json& probe = reply_probe(reply, std::string("V(") + c.node + ")");
    ASSERT_FALSE(probe.is_null()) << reply.dump().substr(0, 2000);
    EXPECT_EQ(reply_points(probe.at(c.list)), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Netlists, NgspiceRows,
    ::testing::Values(
        RowCase{"dc divider: six points", "divider\nV1 1 0 DC 0\nR1 1 2 1k\nR2 2 0 1k\n.dc V1 0 5 1\n.end\n", "2",
                "voltData"},
        RowCase{"two-sweep dc",
                "two sweeps\nV1 1 0 DC 0\nV2 3 0 DC 0\nR1 1 2 1k\nR2 2 3 1k\n.dc V1 0 2 0.5 V2 0 1 0.5\n.end\n", "2",
                "voltData"},
        RowCase{"uic transient", "rc\nV1 1 0 DC 5\nR1 1 2 1k\nC1 2 0 1u IC=0\n.tran 10u 1m 0 10u uic\n.end\n", "2",
                "voltData"},
        RowCase{"ac low pass", "low pass\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 5 10 10k\n.end\n", "2",
                "gainData"},
        RowCase{"xspice two-sweep dc",
                "digital dc\nV1 1 0 DC 3\nV2 8 0 DC 7\nR8 8 0 1k\nA1 [1] [5] adc1\n"
                ".model adc1 adc_bridge(in_low=1 in_high=2)\nA2 5 6 inv1\n.model inv1 d_inverter\n"
                "A3 [6] [7] dac1\n.model dac1 dac_bridge\nR7 7 0 1k\n.dc V1 0 3 1 V2 0 1 1\n.end\n",
                "7", "voltData"},
        RowCase{"xspice uic transient",
                "digital uic\nV1 1 0 PULSE(0 5 0 1u 1u 50u 100u)\nC1 1 0 1n IC=0\nA1 [1] [5] adc1\n"
                ".model adc1 adc_bridge(in_low=1 in_high=2)\nA2 5 6 inv1\n.model inv1 d_inverter\n"
                "A3 [6] [7] dac1\n.model dac1 dac_bridge\nR7 7 0 1k\n.tran 1u 20u uic\n.end\n",
                "7", "voltData"}),
    tarnek_test::named_by(&RowCase::what));

// A one-bit full adder of NAND gates behind analog-to-digital bridges: its
// sum and carry are event nodes.
const char* const full_adder =
    "full adder\n"
    "V1 a 0 PULSE(0 5 0 1n 1n 10u 20u)\n"
    "V2 b 0 PULSE(0 5 0 1n 1n 20u 40u)\n"
    "V3 c 0 PULSE(0 5 0 1n 1n 40u 80u)\n"
    "A1 [a b c] [da db dc] adc1\n"
    ".model adc1 adc_bridge(in_low=1 in_high=2)\n"
    "A2 [da db] n1 nand1\n"
    "A3 [da n1] n2 nand1\n"
    "A4 [db n1] n3 nand1\n"
    "A5 [n2 n3] x1 nand1\n"
    "A6 [x1 dc] n4 nand1\n"
    "A7 [x1 n4] n5 nand1\n"
    "A8 [dc n4] n6 nand1\n"
    "A9 [n5 n6] sum nand1\n"
    "A10 [n4 n1] carry nand1\n"
    ".model nand1 d_nand(rise_delay=1n fall_delay=1n)\n"
    ".tran 1u 80u\n"
    ".end\n";

// Another XSPICE netlist with more event nodes: a ring of inverters.
const char* const ring_oscillator =
    "ring\n"
    "V1 1 0 PULSE(0 5 0 1n 1n 100n 1)\n"
    "A1 [1] [k] adc1\n"
    ".model adc1 adc_bridge(in_low=1 in_high=2)\n"
    "A2 [k r5] r1 nand1\n"
    "A3 r1 r2 inv1\n"
    "A4 r2 r3 inv1\n"
    "A5 r3 r4 inv1\n"
    "A6 r4 r5 inv1\n"
    ".model nand1 d_nand(rise_delay=5n fall_delay=5n)\n"
    ".model inv1 d_inverter(rise_delay=5n fall_delay=5n)\n"
    ".tran 10n 2u\n"
    ".end\n";

TEST(XspiceRuns, AdderGivesTheSameEventsAfterAnotherXspiceNetlist)
{
    AnalysisHost host;
    for (const char* node : {"V(sum)", "V(carry)"})
        ASSERT_TRUE(host.addProbe(node, 1, 0.2, 0.8));
    const json alone = host.run(full_adder);
    const Points sum = reply_points(reply_probe(alone, "v(sum)").at("digitalData"));
    const Points carry = reply_points(reply_probe(alone, "v(carry)").at("digitalData"));
    ASSERT_GE(sum.size(), 8u) << alone.dump().substr(0, 2000);
    ASSERT_GE(carry.size(), 2u);
    // The sum of a + b + c over the eight input combinations of 10 us each:
    // the level of the last event before the middle of each.
    for (int step = 0; step < 8; ++step) {
        double level = -1;
        for (const auto& [t, value] : sum)
            if (t <= step * 10e-6 + 5e-6)
                level = value;
        const int ones = (step % 2 == 0) + (step % 4 < 2) + (step < 4);
        EXPECT_EQ(level, ones % 2) << "inputs " << step;
    }

    ASSERT_TRUE(host.addProbe("V(r3)", 1, 0.2, 0.8));
    const json ring = host.run(ring_oscillator);
    EXPECT_GE(reply_probe(ring, "v(r3)").at("digitalData").size(), 10u) << ring.dump().substr(0, 2000);

    const json after = host.run(full_adder);
    EXPECT_EQ(reply_points(reply_probe(after, "v(sum)").at("digitalData")), sum);
    EXPECT_EQ(reply_points(reply_probe(after, "v(carry)").at("digitalData")), carry);
}

}  // namespace
