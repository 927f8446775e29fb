// The force strain gauge: its model at the load and temperature cases, and
// when a temperature change reaches the element.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/Strain.h"

namespace {

using namespace part_test;

// The id every test here gives its gauge.
const char* const kId = "Strain-1";

TEST(Strain, NewOneIsTheUnstrainedGauge)
{
    PartCircuit c(item("Strain", kId));
    Strain* s = c.get<Strain>(kId);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getVal(), 0);
    // With no force the gauge reads its base 120 ohm.
    EXPECT_DOUBLE_EQ(s->getRes(), 120);

    std::vector<std::string> expected = {"Main(0)",
                                         "Force_N|Current Value|N|double|0",
                                         "Min_Force_N|Minimum Value|N|double|0",
                                         "Max_Force_N|Maximum Value|N|double|0",
                                         "Dial_Step|Dial Step|N|double|0",
                                         "Parameters(0)",
                                         "Ref_Temp|Ref. Temperature|\xC2\xBA"
                                         "C|double|0",
                                         "Temp|Temperature|\xC2\xBA"
                                         "C|double|0"};
    // The dial's lines follow the gauge's own two groups.
    for (const std::string& line : dial_layout(2))
        expected.push_back(line);
    EXPECT_EQ(layout(*s), expected);
}

struct GaugeCase
{
    // Property updates applied in order, then the resistance they must give to within 1e-6 ohm.
    std::vector<std::pair<const char*, const char*>> updates;
    double ohms;
};

void PrintTo(const GaugeCase& c, std::ostream* os)
{
    *os << updates_text(c.updates);
}

class StrainModel : public ::testing::TestWithParam<GaugeCase>
{
};

TEST_P(StrainModel, ResistanceUnderLoadAndTemperature)
{
    PartCircuit c(item("Strain", kId));
    for (const auto& [property, text] : GetParam().updates)
        ASSERT_TRUE(c.set(kId, property, text));
    EXPECT_NEAR(c.get<Strain>(kId)->getRes(), GetParam().ohms, 1e-6);
}

// Force 10 N gives 120.073002 ohm and 1000 N 127.300174 ohm; a temperature of 30 only takes effect
// once a force is set, adding 0.04414848 ohm at zero force.
INSTANTIATE_TEST_SUITE_P(
    Strain, StrainModel,
    ::testing::Values(GaugeCase{{{"Force_N", "10"}}, 120.073002}, GaugeCase{{{"Force_N", "1000"}}, 127.300174},
                      // The temperature alone changes nothing...
                      GaugeCase{{{"Temp", "30"}}, 120},
                      // ...until the force is set again.
                      GaugeCase{{{"Temp", "30"}, {"Force_N", "0"}}, 120.04414848},
                      GaugeCase{{{"Force_N", "1000"}, {"Temp", "200"}, {"Force_N", "0"}}, 120.794673},
                      GaugeCase{{{"Ref_Temp", "40"}, {"Max_Force_N", "500"}}, 120 - 0.08829696},
                      // A negative force is clamped to the minimum.
                      GaugeCase{{{"Force_N", "-50"}}, 120}),
    tarnek_test::named_by(&GaugeCase::updates));

TEST(Strain, ARunStartRecomputesOnlyAPendingChange)
{
    PartCircuit c(item("Strain", kId));
    Strain* s = c.get<Strain>(kId);
    // Set while stopped, the temperature leaves the resistance at 120 through the start and two
    // windows.
    ASSERT_TRUE(c.set(kId, "Temp", "30"));
    c.start();
    c.windows(2);
    EXPECT_DOUBLE_EQ(s->getRes(), 120);
    // The force set during the run waits for the next window.
    ASSERT_TRUE(c.set(kId, "Force_N", "10"));
    EXPECT_DOUBLE_EQ(s->getRes(), 120);  // the next window applies it
    c.windows(1);
    // The window applies the force and the temperature together: 120.073002 plus the 0.04414848 of
    // the 30 degree case.
    EXPECT_NEAR(s->getRes(), 120.073002 + 0.04414848, 1e-6);
}

}  // namespace
