// The light-dependent resistor: its light law, its parameters and the open
// circuit without light.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Ldr.h"
#include "components/passive/PassiveParts.h"

namespace {

using namespace part_test;

const char* const kId = "LDR-1";

// A new LDR reads 1 lux, and at 1 lux its resistance equals R1, 127410 ohm. R1 is listed with the
// type uint while Gamma is a double, and the Dial group closes the list with flags 0.
TEST(Ldr, NewOneHasOneLuxAndItsParameters)
{
    PartCircuit c(item("LDR", kId));
    Ldr* ldr = c.get<Ldr>(kId);
    ASSERT_NE(ldr, nullptr);
    EXPECT_EQ(ldr->getVal(), 1);
    EXPECT_DOUBLE_EQ(ldr->getRes(), 127410);
    EXPECT_EQ(c.value(kId, "R1"), 127410);
    EXPECT_EQ(c.value(kId, "Gamma"), 0.8582);

    std::vector<std::string> expected = {"Main(0)",
                                         "Lux|Current Value|Lux|double|0",
                                         "Min_Lux|Minimum Value|Lux|double|0",
                                         "Max_Lux|Maximum Value|Lux|double|0",
                                         "Dial_Step|Dial Step|Lux|double|0",
                                         "Parameters(0)",
                                         "Gamma|Gamma||double|0",
                                         "R1|R1|Ω|uint|0"};
    for (const std::string& line : dial_layout(0))
        expected.push_back(line);
    EXPECT_EQ(layout(*ldr), expected);
}

struct LuxCase
{
    const char* lux;
    double ohms;
};

void PrintTo(const LuxCase& c, std::ostream* os)
{
    *os << c.lux << " lux";
}

// The resistances are given to six significant digits.
class LdrLaw : public ::testing::TestWithParam<LuxCase>
{
};

// The tolerance of 5e-6 of the expected value covers the six-digit rounding. In the cases each
// tenfold rise in lux divides the expected resistance by about 7.21, which is 10 raised to the
// default Gamma of 0.8582: 127410 at 1 lux becomes 17660.5 at 10 lux.
TEST_P(LdrLaw, ResistanceAtAnIlluminance)
{
    PartCircuit c(item("LDR", kId));
    ASSERT_TRUE(c.set(kId, "Lux", GetParam().lux));
    EXPECT_NEAR(c.get<Ldr>(kId)->getRes(), GetParam().ohms, 5e-6 * GetParam().ohms);
}

INSTANTIATE_TEST_SUITE_P(Ldr, LdrLaw,
                         ::testing::Values(LuxCase{"1", 127410}, LuxCase{"10", 17660.5}, LuxCase{"100", 2447.96},
                                           LuxCase{"1000", 339.315}),
                         tarnek_test::named_by(&LuxCase::lux));

// No light, or no law at all (R1 of 0 at no light: 0 x infinity), is an
// open circuit: an admittance of 0, never a number that is not one.
struct DarkCase
{
    const char* r1;
};

void PrintTo(const DarkCase& c, std::ostream* os)
{
    *os << "R1 \"" << c.r1 << "\"";
}

class LdrDark : public ::testing::TestWithParam<DarkCase>
{
};

TEST_P(LdrDark, NoLightIsOpen)
{
    PartCircuit c(item("LDR", kId, {{"R1", GetParam().r1}}));
    ASSERT_TRUE(c.set(kId, "Lux", "0"));
    // Both an ordinary R1 and an R1 of 0 must give exactly 0.0, so the check uses EXPECT_EQ and no
    // tolerance.
    EXPECT_EQ(c.get<Ldr>(kId)->getAdmit(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Ldr, LdrDark, ::testing::Values(DarkCase{"127410"}, DarkCase{"0"}),
                         tarnek_test::named_by(&DarkCase::r1));

TEST(Ldr, ParametersApplyAtTheNextUpdateEvenWhileStopped)
{
    PartCircuit c(item("LDR", kId, {{"Lux", "10"}}));
    Ldr* ldr = c.get<Ldr>(kId);
    ASSERT_TRUE(c.set(kId, "Gamma", "1"));
    ASSERT_TRUE(c.set(kId, "R1", "200000.7"));
    // The new Gamma and R1 leave the resistance at its 10 lux value of 17660.5 until the next Lux
    // update recomputes it.
    EXPECT_NEAR(ldr->getRes(), 17660.5, 0.1);
    ASSERT_TRUE(c.set(kId, "Lux", "10"));
    // With Gamma 1 the resistance at 10 lux is R1 / 10. R1 is a uint, so 200000.7 is held as
    // 200000, and the result is 20000 rather than 20000.07.
    EXPECT_NEAR(ldr->getRes(), 20000, 1e-6);
    // A negative R1 is floored by the element.
    ASSERT_TRUE(c.set(kId, "R1", "-5"));
    // The floored value is checked after one window of a run, with no Lux update in between.
    c.start();
    c.windows(1);
    EXPECT_DOUBLE_EQ(ldr->getRes(), 1e-12);
}

}  // namespace
