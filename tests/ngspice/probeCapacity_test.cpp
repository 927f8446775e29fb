// The probe table's bounds: duplicates found by their key, a fixed number of
// probes at most, names of 4 KiB at most, no room taken before points
// arrive, and the points handed on in batches (as the worker streams them).

#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/workerProtocol.h"
#include "ngspiceTestSupport.h"

#include "common/StreamCapture.h"
#include "common/TestNames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Registers 3000 distinct names, then checks that a repeat of one of them is still found. Probes
// are told apart by name, type and levels: -0.0 equals 0.0 under ==, but NaN never equals itself.
// That gives 3000 + 1 digital V(7) + 2 NaN probes = 3003.
TEST(ProbeCapacity, DuplicatesAreFoundAmongManyProbes)
{
    ProbeTable table;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(table.add(make_probe("V(" + std::to_string(i) + ")"), ANALYSIS_TRAN), ProbeAdded::Added);
    EXPECT_EQ(table.add(make_probe("V(1234)"), ANALYSIS_TRAN), ProbeAdded::Duplicate);
    // -0 and 0 are equal levels.
    EXPECT_EQ(table.add(make_probe("V(7)", digital_probe, 0.0, -0.0), ANALYSIS_TRAN), ProbeAdded::Added);
    EXPECT_EQ(table.add(make_probe("V(7)", digital_probe, -0.0, 0.0), ANALYSIS_TRAN), ProbeAdded::Duplicate);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(table.add(make_probe("V(7)", digital_probe, nan, 0), ANALYSIS_TRAN), ProbeAdded::Added);
    EXPECT_EQ(table.add(make_probe("V(7)", digital_probe, nan, 0), ANALYSIS_TRAN), ProbeAdded::Added);
    EXPECT_EQ(table.size(), 3003u);
}

// Fills the table to probe_table_capacity, which the message gives as 10000. Then one more
// distinct probe is refused with a single line on stderr, and the table's size stays at the
// capacity.
TEST(ProbeCapacity, RegistrationsBeyondTheCapacityAreRefusedWithALine)
{
    ProbeTable table;
    for (std::size_t i = 0; i < probe_table_capacity; ++i)
        ASSERT_EQ(table.add(make_probe("n" + std::to_string(i)), ANALYSIS_TRAN), ProbeAdded::Added);
    StderrCapture errors;
    EXPECT_EQ(table.add(make_probe("one more"), ANALYSIS_TRAN), ProbeAdded::Refused);
    EXPECT_EQ(errors.text(), "Add_ProbeNode: probe \"one more\" refused: the probe table is full (10000 probes)\n");
    // A duplicate of a registered probe is no refusal.
    EXPECT_EQ(table.add(make_probe("n5"), ANALYSIS_TRAN), ProbeAdded::Duplicate);
    EXPECT_EQ(table.size(), probe_table_capacity);
    // Nothing is reserved ahead of the points.
    for (const WaveProbe& p : table.copy())
        ASSERT_EQ(p.voltData.capacity() + p.digitalData.capacity() + p.gainData.capacity(), 0u);
}

// A parameter case: a label for the test name, the whole name's length in bytes, and whether add
// should accept it.
struct NameCase
{
    const char* label;
    std::size_t length;
    bool added;
};

// Lets gtest print a case as its label rather than as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

class ProbeNameLength : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ProbeNameLength, LongerNamesThanFourKibibytesAreRefusedWithALine)
{
    const NameCase& c = GetParam();
    // "V(" plus length - 3 sevens plus ")" is exactly c.length bytes. For example, 4096 gives 4093
    // sevens.
    const std::string name = "V(" + std::string(c.length - 3, '7') + ")";
    ProbeTable table;
    StderrCapture errors;
    EXPECT_EQ(table.add(make_probe(name), ANALYSIS_TRAN), c.added ? ProbeAdded::Added : ProbeAdded::Refused);
    EXPECT_EQ(table.size(), c.added ? 1u : 0u);
    // A refused name is shown cut to its first 32 bytes ("V(" and 30 sevens) followed by "...".
    // The full length is given in bytes.
    EXPECT_EQ(errors.text(), c.added
                                 ? ""
                                 : "Add_ProbeNode: probe \"V(" + std::string(30, '7') + "...\" refused: its name is "
                                       + std::to_string(c.length) + " bytes long (at most 4096)\n");
}

// Covers exactly the 4096-byte limit, one byte over it, and a 1 MiB name.
INSTANTIATE_TEST_SUITE_P(Names, ProbeNameLength,
                         ::testing::Values(NameCase{"AtTheLimit", 4096, true}, NameCase{"OneByteLonger", 4097, false},
                                           NameCase{"AMebibyte", 1 << 20, false}),
                         tarnek_test::named_by(&NameCase::label));

// Builds three probes at positions 0 (V(1) analog), 1 (V(1) digital) and 2 (V(2) analog). In the
// expectations, the first member of each pair picks the probe at that position. The two calls
// store 2 + 2 = 4 points, all still pending.
TEST(ProbeCapacity, PointsAreDrainedListByList)
{
    ProbeTable table;
    table.add(make_probe("V(1)"), ANALYSIS_TRAN);
    table.add(make_probe("V(1)", digital_probe), ANALYSIS_TRAN);
    table.add(make_probe("V(2)"), ANALYSIS_TRAN);
    table.recordMatchedPoints(1.0, {{0, 4.0}, {1, 4.0}}, VOLT_DATA);
    table.recordMatchedPoints(2.0, {{2, 5.0}, {0, 6.0}}, CURRENT_DATA);
    EXPECT_EQ(table.pendingPoints(), 4u);

    struct Drained
    {
        std::size_t probe;
        unsigned list;
        std::size_t count;
        bool operator==(const Drained& o) const { return probe == o.probe && list == o.list && count == o.count; }
    };
    std::vector<Drained> drained;
    table.drainPoints([&](std::size_t p, unsigned list, const std::vector<WavePoint>& points) {
        drained.push_back({p, list, points.size()});
    });
    // drainPoints hands each non-empty list over in one call. Calls are ordered by probe, then by
    // list. The digital probe's point goes to digital_list even though it was recorded as
    // VOLT_DATA.
    EXPECT_EQ(drained, (std::vector<Drained>{
                           {0, VOLT_DATA, 1}, {0, CURRENT_DATA, 1}, {1, digital_list, 1}, {2, CURRENT_DATA, 1}}));
    EXPECT_EQ(table.pendingPoints(), 0u);
    // Draining empties the lists it handed over, not just the pending count.
    EXPECT_TRUE(table.copy().at(0).voltData.empty());
}

}  // namespace
