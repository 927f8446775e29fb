/*
 * Tests two things: how digital_level maps a voltage to 0, 0.5 or 1 against a high and a low
 * level, and how ProbeTable registers probes and files recorded points. Probes are told apart by
 * name, type and levels. Analog probes take points into the list chosen by the data type, while
 * digital probes turn the same values into levels. Event points are kept only from a start time
 * on, and analog event nodes take their analog points from vectors only. Every check reads a
 * snapshot of the table through copy().
 */
#include "common/TestNames.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

struct LevelCase
{
    double value;
    double expected;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.value << " V";
}

class DigitalLevel : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(DigitalLevel, FollowsTheThresholds)
{
    const LevelCase c = GetParam();
    // With high 3.5 and low 1.5, a value at or above 3.5 gives 1 and a value at or below 1.5 gives
    // 0; anything else, NaN included, gives 0.5. For example, 2.0 gives 0.5 and +infinity gives 1.
    EXPECT_EQ(digital_level(c.value, 3.5, 1.5), c.expected) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(HighThreePointFiveLowOnePointFive, DigitalLevel,
                         ::testing::Values(LevelCase{3.5, 1}, LevelCase{5, 1}, LevelCase{1.5, 0}, LevelCase{-2, 0},
                                           LevelCase{2.0, 0.5}, LevelCase{nan, 0.5},
                                           LevelCase{std::numeric_limits<double>::infinity(), 1}),
                         tarnek_test::named_by(&LevelCase::value));

// The high level (1.0) is below the low level (3.0) here. 2.0 meets the high test and gives 1 even
// though it is also at or below the low level, so the high test is made first. 0.5 fails the high
// test and gives 0.
TEST(DigitalLevelRule, HighTestComesFirstWhenLevelsAreCrossed)
{
    EXPECT_EQ(digital_level(2.0, 1.0, 3.0), 1.0);
    EXPECT_EQ(digital_level(0.5, 1.0, 3.0), 0.0);
}

TEST(ProbeRegistration, EqualProbesAreRegisteredOnce)
{
    ProbeTable table;
    table.add(make_probe("V(1)", analog_probe), ANALYSIS_TRAN);
    table.add(make_probe("V(1)", analog_probe), ANALYSIS_TRAN);
    EXPECT_EQ(table.names(), std::vector<std::string>{"V(1)"});

    // Other levels or another type make another probe with the same name.
    table.add(make_probe("V(1)", analog_probe, 3.5, 1.0), ANALYSIS_TRAN);
    table.add(make_probe("V(1)", digital_probe), ANALYSIS_TRAN);
    // The name is compared byte for byte.
    table.add(make_probe("v(1)", analog_probe), ANALYSIS_TRAN);
    // names() lists probes in the order they were added, and the same name may appear once for
    // each distinct probe.
    EXPECT_EQ(table.names(), (std::vector<std::string>{"V(1)", "V(1)", "V(1)", "v(1)"}));
}

// Because NaN compares unequal to itself, two identical registrations with a NaN level both add.
// ANALYSIS_NONE is accepted just like ANALYSIS_TRAN.
TEST(ProbeRegistration, NanLevelNeverEqualsSoEachRegistrationAdds)
{
    ProbeTable table;
    table.add(make_probe("V(1)", digital_probe, nan, 1), ANALYSIS_NONE);
    table.add(make_probe("V(1)", digital_probe, nan, 1), ANALYSIS_NONE);
    EXPECT_EQ(table.names().size(), 2u);
}

// Only the probe's name, type and levels are taken. Points already in the argument's lists are not
// copied into the table.
TEST(ProbeRegistration, PointListsOfTheArgumentAreIgnored)
{
    ProbeTable table;
    WaveProbe p = make_probe("V(1)", analog_probe);
    p.voltData.push_back({1, 2});
    table.add(p, ANALYSIS_TRAN);
    EXPECT_TRUE(table.copy().at(0).voltData.empty());
}

// Four probes at positions 0 to 3: V(1) analog, V(1) digital, V(2) of type 2, and out analog. The
// tests below index them by these positions.
class ProbeStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.add(make_probe("V(1)", analog_probe), ANALYSIS_TRAN);
        table.add(make_probe("V(1)", digital_probe), ANALYSIS_TRAN);
        table.add(make_probe("V(2)", 2), ANALYSIS_TRAN);
        table.add(make_probe("out", analog_probe), ANALYSIS_TRAN);
    }
    // Returns a copy of probe i taken from a fresh snapshot of the whole table.
    WaveProbe at(std::size_t i) const { return table.copy().at(i); }

    ProbeTable table;
};

// A data-type code, paired with the WaveProbe list an analog probe must file that type's points
// in.
struct DataTypeCase
{
    unsigned type;
    std::vector<WavePoint> WaveProbe::*list;
};

const char* type_name(unsigned type)
{
    switch (type) {
    case VOLT_DATA:
        return "VoltData";
    case PHASE_DATA:
        return "PhaseData";
    case GAIN_DATA:
        return "GainData";
    case CURRENT_DATA:
        return "CurrentData";
    }
    // Any code that is not one of the four data types, such as 4 in the throw test, is named
    // OtherData.
    return "OtherData";
}

void PrintTo(const DataTypeCase& c, std::ostream* os)
{
    *os << type_name(c.type);
}

class ProbeStoreByType : public ProbeStore, public ::testing::WithParamInterface<DataTypeCase>
{
};

TEST_P(ProbeStoreByType, AnalogPointsGoToTheSelectedListDigitalToLevels)
{
    const DataTypeCase c = GetParam();
    // The digital probe has make_probe's levels of 3.5 and 1.5, so 2.0 becomes level 0.5 whatever
    // the data type.
    table.recordMatchedPoints(5.0, {{0, 2.0}, {1, 2.0}}, c.type);
    EXPECT_EQ(point_pairs(at(0).*c.list), (Points{{5.0, 2.0}}));
    EXPECT_EQ(point_pairs(at(1).digitalData), (Points{{5.0, 0.5}}));
}

INSTANTIATE_TEST_SUITE_P(Types, ProbeStoreByType,
                         ::testing::Values(DataTypeCase{VOLT_DATA, &WaveProbe::voltData},
                                           DataTypeCase{PHASE_DATA, &WaveProbe::phaseData},
                                           DataTypeCase{GAIN_DATA, &WaveProbe::gainData},
                                           DataTypeCase{CURRENT_DATA, &WaveProbe::currentData}),
                         tarnek_test::named_by([](const DataTypeCase& c) { return type_name(c.type); }));

// Type 4 is not one of the four data types. With no pairs it passes without error; with one pair
// it throws invalid_argument and stores nothing.
TEST_F(ProbeStore, InvalidDataTypeThrowsWhenThereAreValues)
{
    EXPECT_NO_THROW(table.recordMatchedPoints(1.0, {}, 4));
    try {
        table.recordMatchedPoints(1.0, {{0, 1.0}}, 4);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid DATATYPE");
    }
    EXPECT_TRUE(at(0).voltData.empty());
    // The lock was released: the table is still usable.
    table.recordMatchedPoints(1.0, {{0, 1.0}}, VOLT_DATA);
    EXPECT_EQ(at(0).voltData.size(), 1u);
}

TEST_F(ProbeStore, EventPointsFromTheStartOn)
{
    // The last argument is the start time. The point at 1e-6, before 2e-6, is dropped, while the
    // one at exactly 2e-6 is kept. Node "1" reaches both V(1) probes, and 4.0 V reads as level 1
    // against 3.5.
    table.recordEventPoint("1", 1e-6, 4.0, 2e-6);
    EXPECT_TRUE(at(0).voltData.empty());
    EXPECT_TRUE(at(1).digitalData.empty());

    table.recordEventPoint("1", 2e-6, 4.0, 2e-6);
    EXPECT_EQ(point_pairs(at(0).voltData), (Points{{2e-6, 4.0}}));
    EXPECT_EQ(point_pairs(at(1).digitalData), (Points{{2e-6, 1.0}}));
}

TEST_F(ProbeStore, AnalogEventNodeTakesAnalogPointsFromItsVector)
{
    // Once V(1) is marked, the analog V(1) probe ignores event points, while the digital V(1)
    // probe ignores the vector's points.
    table.markAnalogEventNode("V(1)");
    table.recordEventPoint("1", 1.0, 4.0, 0);
    table.recordMatchedPoints(2.0, {{0, 0.0}, {1, 0.0}}, VOLT_DATA);
    table.recordMatchedPoints(3.0, {{0, 0.0}, {1, 0.0}}, CURRENT_DATA);

    // The analog probe skips the event but keeps the vector's points.
    EXPECT_EQ(point_pairs(at(0).voltData), (Points{{2.0, 0.0}}));
    EXPECT_EQ(point_pairs(at(0).currentData), (Points{{3.0, 0.0}}));
    // The digital probe keeps the event's level and skips the vector's.
    EXPECT_EQ(point_pairs(at(1).digitalData), (Points{{1.0, 1.0}}));
}

// clearPoints empties all five lists of every probe but keeps all four registrations.
TEST_F(ProbeStore, ClearEmptiesListsAndKeepsProbes)
{
    table.recordMatchedPoints(1.0, {{0, 1.0}, {1, 1.0}}, VOLT_DATA);
    table.recordMatchedPoints(1.0, {{0, 1.0}, {1, 1.0}}, GAIN_DATA);
    table.clearPoints();
    EXPECT_EQ(table.names().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const WaveProbe p = at(i);
        EXPECT_TRUE(p.voltData.empty() && p.gainData.empty() && p.phaseData.empty() && p.currentData.empty()
                    && p.digitalData.empty());
    }
}

}  // namespace
