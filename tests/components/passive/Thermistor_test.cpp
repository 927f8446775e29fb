// The temperature range shared by the temperature sensors, and the
// thermistor's law, its parameters and its ends.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/Thermistor.h"

namespace {

using namespace part_test;

// Element id shared by every item, lookup and set call below, and by the expected log line in the
// refusal test.
const char* const kId = "Thermistor-1";
const std::string kCelsius =
    "\xC2\xBA"
    "C";  // the masculine ordinal sign, then C

// Only the default item is built, so every figure checked here is the element's default: 25 °C in
// a 0 to 200 range, B 3455, R25 10000.
TEST(Thermistor, NewOneKeepsTheNewElementsAdmittanceUntilItsFirstUpdate)
{
    PartCircuit c(item("Thermistor", kId));
    Thermistor* t = c.get<Thermistor>(kId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getVal(), 25);
    EXPECT_EQ(t->getMinVal(), 0);
    EXPECT_EQ(t->getMaxVal(), 200);
    EXPECT_EQ(c.value(kId, "B"), 3455);
    EXPECT_EQ(c.value(kId, "R25"), 10000);
    // 0.01 is not 1/10000, so the resistance that R25 gives at 25 °C has not been applied yet.
    EXPECT_DOUBLE_EQ(t->getAdmit(), 0.01);
    // A parameter marks the value pending without applying it.
    ASSERT_TRUE(c.set(kId, "B", "3455"));
    EXPECT_DOUBLE_EQ(t->getAdmit(), 0.01);
    // The first window is the first update: it applies the pending value, so the resistance at 25
    // °C equals R25 to within 1e-6 Ω.
    c.start();
    c.windows(1);
    EXPECT_NEAR(t->getRes(), 10000, 1e-6);

    // The property layout, group by group: four Celsius doubles under Main, the two unsigned
    // parameters, then whatever dial_layout(2) yields.
    std::vector<std::string> expected = {"Main(0)",
                                         "Temp|Current Value|" + kCelsius + "|double|0",
                                         "Min_Temp|Minimum Value|" + kCelsius + "|double|0",
                                         "Max_Temp|Maximum Value|" + kCelsius + "|double|0",
                                         "Dial_Step|Dial Step|" + kCelsius + "|double|0",
                                         "Parameters(0)",
                                         "B|B||uint|0",
                                         "R25|R25|Ω|uint|0"};
    for (const std::string& line : dial_layout(2))
        expected.push_back(line);
    EXPECT_EQ(layout(*t), expected);
}

// Updates are applied in order through set, and each must be accepted; value, min and max are what
// Temp, Min_Temp and Max_Temp read afterwards.
struct RangeCase
{
    std::vector<std::pair<const char*, const char*>> updates;
    double value;
    double min;
    double max;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << updates_text(c.updates);
}

class TemperatureRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(TemperatureRange, GridAndRangeReachBelowZero)
{
    const RangeCase& r = GetParam();
    PartCircuit c(item("Thermistor", kId));
    for (const auto& [property, text] : r.updates)
        ASSERT_TRUE(c.set(kId, property, text));
    // Temp is compared with a tolerance because the value read back is not the typed text. Min and
    // Max are compared exactly.
    EXPECT_NEAR(c.value(kId, "Temp"), r.value, 1e-9);
    EXPECT_EQ(c.value(kId, "Min_Temp"), r.min);
    EXPECT_EQ(c.value(kId, "Max_Temp"), r.max);
}

// Read case by case. 36.7 comes back as 36.6 and 199.99 as 199.8. -5 is raised to the minimum 0.
// Lowering Min_Temp first lets -12.34 in, coming back as -12.5. A Max_Temp of 20 below the minimum
// 100 becomes 100 and pulls Temp 150 down with it. A Max_Temp of -20 under the minimum 0 becomes
// 0, and a later Min_Temp of -30 leaves it there.
INSTANTIATE_TEST_SUITE_P(
    Thermistor, TemperatureRange,
    ::testing::Values(RangeCase{{{"Temp", "36.7"}}, 36.6, 0, 200}, RangeCase{{{"Temp", "199.99"}}, 199.8, 0, 200},
                      RangeCase{{{"Temp", "-5"}}, 0, 0, 200},
                      RangeCase{{{"Min_Temp", "-50"}, {"Temp", "-12.34"}}, -12.5, -50, 200},
                      RangeCase{{{"Temp", "150"}, {"Min_Temp", "100"}, {"Max_Temp", "20"}}, 100, 100, 100},
                      RangeCase{{{"Temp", "50"}, {"Max_Temp", "-20"}, {"Min_Temp", "-30"}}, 0, -30, 0}),
    tarnek_test::named_by(&RangeCase::updates));

// The temperature is kept as text because it goes through set like a typed value.
struct LawCase
{
    const char* celsius;
    double ohms;
};

void PrintTo(const LawCase& c, std::ostream* os)
{
    *os << c.celsius << " C";
}

// The resistances are given to six significant digits.
class ThermistorLaw : public ::testing::TestWithParam<LawCase>
{
};

TEST_P(ThermistorLaw, ResistanceAtATemperature)
{
    PartCircuit c(item("Thermistor", kId));
    ASSERT_TRUE(c.set(kId, "Temp", GetParam().celsius));
    // A relative tolerance of 5e-6 matches the six significant digits of the expected resistances.
    EXPECT_NEAR(c.get<Thermistor>(kId)->getRes(), GetParam().ohms, 5e-6 * GetParam().ohms);
}

// These follow R25 × e^(B(1/T − 1/298.15)) with T in kelvin. At 0 °C: 3455 × (1/273.15 − 1/298.15)
// ≈ 1.0606, and e^1.0606 ≈ 2.888, which gives 28880 Ω.
INSTANTIATE_TEST_SUITE_P(Thermistor, ThermistorLaw,
                         ::testing::Values(LawCase{"25", 10000}, LawCase{"0", 28880.1}, LawCase{"50", 4080.07},
                                           LawCase{"100", 973.887}, LawCase{"200", 137.616}),
                         tarnek_test::named_by(&LawCase::celsius));

// At or below absolute zero the law divides by zero or a negative
// temperature; just above it the power overflows, and with an R25 of 0 the
// law is 0 x infinity. Each is an open circuit, never a resistance that is
// no number and never the element's floor.
struct ColdCase
{
    // Applied in order, so Min_Temp is lowered before Temp can reach the cold value.
    std::vector<std::pair<const char*, const char*>> updates;
    // Text for the R25 attribute of the item, so the value is set when the part is created.
    const char* r25;
};

void PrintTo(const ColdCase& c, std::ostream* os)
{
    *os << updates_text(c.updates) << ", R25 \"" << c.r25 << "\"";
}

class ThermistorCold : public ::testing::TestWithParam<ColdCase>
{
};

TEST_P(ThermistorCold, IsOpen)
{
    PartCircuit c(item("Thermistor", kId, {{"R25", GetParam().r25}}));
    for (const auto& [property, text] : GetParam().updates)
        ASSERT_TRUE(c.set(kId, property, text));
    // An admittance of exactly 0.0 is the open circuit; a floor resistance would give a large
    // admittance instead.
    EXPECT_EQ(c.get<Thermistor>(kId)->getAdmit(), 0.0);
}

// -273.1 in a range of -273.15 to -273 is 0.05 K.
INSTANTIATE_TEST_SUITE_P(
    Thermistor, ThermistorCold,
    ::testing::Values(ColdCase{{{"Min_Temp", "-300"}, {"Temp", "-280"}}, "10000"},
                      ColdCase{{{"Min_Temp", "-300"}, {"Temp", "-280"}}, "0"},
                      ColdCase{{{"Min_Temp", "-273.15"}, {"Temp", "-273.15"}}, "10000"},
                      ColdCase{{{"Min_Temp", "-273.15"}, {"Max_Temp", "-273"}, {"Temp", "-273.1"}}, "10000"},
                      ColdCase{{{"Min_Temp", "-273.15"}, {"Max_Temp", "-273"}, {"Temp", "-273.1"}}, "0"}),
    tarnek_test::named_by([](const ColdCase& c) { return tarnek_test::test_name(c.updates, "R25", c.r25); }));

// The item sets Temp to 50, so the resistance starts at the law's 4080.07 Ω.
TEST(Thermistor, ParametersApplyAtTheNextUpdate)
{
    PartCircuit c(item("Thermistor", kId, {{"Temp", "50"}}));
    Thermistor* t = c.get<Thermistor>(kId);
    // R25 alone only marks the new value pending, so the resistance stays at the old value.
    ASSERT_TRUE(c.set(kId, "R25", "20000.9"));
    EXPECT_NEAR(t->getRes(), 4080.07, 0.01);
    // Setting Temp applies R25. Because the parameter is a uint, 20000.9 acts as 20000, and the
    // resistance exactly doubles; 20000.9 would land outside the 0.02 tolerance.
    ASSERT_TRUE(c.set(kId, "Temp", "50"));
    EXPECT_NEAR(t->getRes(), 2 * 4080.07, 0.02);
    // A negative R25, applied at the next Temp, gives the element's floor of 1e-12 Ω rather than a
    // negative resistance.
    ASSERT_TRUE(c.set(kId, "R25", "-1"));
    ASSERT_TRUE(c.set(kId, "Temp", "50"));
    EXPECT_DOUBLE_EQ(t->getRes(), 1e-12);
}

// The element refuses a Max_Temp minus Min_Temp that overflows a double (1e308 − (−1e308) is
// infinite). It refuses from either end, leaving the range and Temp as they were.
TEST(Thermistor, ARangeWhoseWidthIsNoNumberIsRefused)
{
    PartCircuit c(item("Thermistor", kId, {{"Temp", "40"}}));
    ASSERT_TRUE(c.set(kId, "Min_Temp", "-1e308"));
    // Re-setting Temp records its value under the widened minimum, so the check that follows can
    // show it unchanged.
    ASSERT_TRUE(c.set(kId, "Temp", "40"));
    const double temp = c.value(kId, "Temp");
    StderrCapture err;
    // The value is echoed as the number was read ("1e+308"), not as it was typed.
    EXPECT_FALSE(c.set(kId, "Max_Temp", "1e308"));
    EXPECT_EQ(err.text(), "Error: Thermistor-1 Max_Temp: \"1e+308\" would make a range wider than a number can hold\n");
    EXPECT_EQ(c.value(kId, "Max_Temp"), 200);
    EXPECT_EQ(c.value(kId, "Min_Temp"), -1e308);
    EXPECT_EQ(c.value(kId, "Temp"), temp);

    // Set the wide maximum first so that the minimum is the side refused this time.
    ASSERT_TRUE(c.set(kId, "Min_Temp", "0"));
    ASSERT_TRUE(c.set(kId, "Max_Temp", "1e308"));
    err.clear();
    EXPECT_FALSE(c.set(kId, "Min_Temp", "-1e308"));
    EXPECT_NE(err.text().find("Thermistor-1 Min_Temp: \"-1e+308\""), std::string::npos) << err.text();
    EXPECT_EQ(c.value(kId, "Min_Temp"), 0);
}

}  // namespace
