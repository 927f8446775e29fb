// The resistance temperature detector: its law above and below 0 ºC, and
// when a new R0 takes effect.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/RTD.h"

namespace {

using namespace part_test;

const char* const kId = "RTD-1";

// Before its first update the element keeps 0.01 S, the admittance of 100 ohm, although the 25
// degree default gives about 109.73 ohm. One window of a run applies the law.
TEST(RTD, NewOneKeepsTheNewElementsAdmittanceUntilItsFirstUpdate)
{
    PartCircuit c(item("RTD", kId));
    RTD* rtd = c.get<RTD>(kId);
    ASSERT_NE(rtd, nullptr);
    EXPECT_EQ(rtd->getVal(), 25);
    EXPECT_EQ(c.value(kId, "R0"), 100);
    EXPECT_DOUBLE_EQ(rtd->getAdmit(), 0.01);
    c.start();
    c.windows(1);
    EXPECT_NEAR(rtd->getRes(), 109.734656, 1e-6);

    const std::vector<std::string> layouts = layout(*rtd);
    ASSERT_EQ(layouts.size(), 10u);
    // The literal is split before "C" because C is a hex digit and would otherwise extend the
    // preceding hex escape.
    EXPECT_EQ(layouts[1],
              "Temp|Current Value|\xC2\xBA"
              "C|double|0");
    EXPECT_EQ(layouts[5], "Parameters(0)");
    EXPECT_EQ(layouts[6], "R0|R0|Ω|double|0");
    EXPECT_EQ(layouts[7], "Dial(2)");
}

struct LawCase
{
    const char* min;
    const char* max;
    const char* celsius;
    double ohms;
};

void PrintTo(const LawCase& c, std::ostream* os)
{
    *os << c.celsius << " C within " << c.min << " to " << c.max;
}

// Each temperature lies on the grid of its range.
class RtdLaw : public ::testing::TestWithParam<LawCase>
{
};

// Min_Temp and Max_Temp are set before Temp so that each temperature lies inside its range when it
// is set. The tolerance is 1e-6 ohm.
TEST_P(RtdLaw, ResistanceAtATemperature)
{
    PartCircuit c(item("RTD", kId));
    ASSERT_TRUE(c.set(kId, "Min_Temp", GetParam().min));
    ASSERT_TRUE(c.set(kId, "Max_Temp", GetParam().max));
    ASSERT_TRUE(c.set(kId, "Temp", GetParam().celsius));
    EXPECT_NEAR(c.get<RTD>(kId)->getRes(), GetParam().ohms, 1e-6);
}

// At 0 degrees the resistance equals the default R0 of 100 ohm. Below zero the cases run from
// 92.16 ohm at -20 down to 60.26 ohm at -100.
INSTANTIATE_TEST_SUITE_P(
    RTD, RtdLaw,
    ::testing::Values(LawCase{"0", "200", "0", 100}, LawCase{"0", "200", "25", 109.734656},
                      LawCase{"0", "200", "100", 138.5055}, LawCase{"0", "200", "200", 175.856},
                      LawCase{"-100", "100", "-50", 80.306282}, LawCase{"-100", "100", "-100", 60.25584},
                      LawCase{"-50", "200", "-20", 92.159898}),
    tarnek_test::named_by([](const LawCase& c) { return tarnek_test::test_name(c.celsius, "C", c.min, "to", c.max); }));

TEST(RTD, ANewR0WaitsForTheNextTemperatureOrRunStart)
{
    PartCircuit c(item("RTD", kId, {{"Temp", "0"}}));
    RTD* rtd = c.get<RTD>(kId);
    ASSERT_TRUE(c.set(kId, "R0", "1000"));
    // A new R0 leaves the resistance at 100 until Temp is set again, even to the same 0.
    EXPECT_NEAR(rtd->getRes(), 100, 1e-9);
    ASSERT_TRUE(c.set(kId, "Temp", "0"));
    EXPECT_NEAR(rtd->getRes(), 1000, 1e-9);

    ASSERT_TRUE(c.set(kId, "R0", "500"));
    c.start();
    // At the run's start the pending R0 of 500 is still not applied, and the first window brings
    // it in.
    EXPECT_NEAR(rtd->getRes(), 1000, 1e-9);
    c.windows(1);
    EXPECT_NEAR(rtd->getRes(), 500, 1e-9);
}

}  // namespace
