// The current source: its range, and the current it injects into its node.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/common/PartCircuit.h"
#include "components/passive/CurrSource.h"
#include "components/passive/PassiveParts.h"

namespace {

using namespace part_test;

// Both ids take the "<item>-<pin>" form that wires and volt() look up.
const char* const kId = "Current Source-1";
const char* const kOut = "Current Source-1-outPin";

// The source into 1 kOhm to ground: the node stands at 1000 V per ampere.
std::string loaded(const Attributes& attributes = {})
{
    // At 1 kOhm, 0.002 A gives 2 V and -0.004 A gives -4 V.
    return item("Current Source", kId, attributes) + item("Resistor", "Resistor-1", {{"Resistance", "1000"}})
           + item("Ground", "Ground-1") + wire(kOut, "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd");
}

TEST(CurrSource, NewOneHasARangeUpToOneAmpereAndNoMinimumProperty)
{
    PartCircuit c(item("Current Source", kId));
    CurrSource* s = c.get<CurrSource>(kId);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c.value(kId, "Value_Amp"), 0);
    EXPECT_EQ(c.value(kId, "MaxValue"), 1);
    // There is no MinValue property, yet getMinValue reports 0.
    EXPECT_EQ(s->getMinValue(), 0);
    EXPECT_EQ(s->getProperty("MinValue"), nullptr);
    EXPECT_EQ(s->getPins().at(0)->getId(), kOut);
    EXPECT_EQ(layout(*s),
              (std::vector<std::string>{"Hidden1(1)", "Running|||bool|0", "Main(0)",
                                        "Value_Amp|Current Value|A|double|0", "MaxValue|Max. Current|A|double|0"}));
}

TEST(CurrSource, TheNextWindowInjectsTheValue)
{
    PartCircuit c(loaded({{"Value_Amp", "0.002"}}));
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 2, 1e-8);
    // A value above MaxValue raises MaxValue to it. The node keeps its old 2 V until the next
    // window injects the new 2 A, which gives 2000 V.
    ASSERT_TRUE(c.set(kId, "Value_Amp", "2"));
    EXPECT_EQ(c.value(kId, "MaxValue"), 2);
    EXPECT_NEAR(c.volt(kOut), 2, 1e-8);
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), 2000, 1e-5);
    // A negative value is accepted and leaves MaxValue at 2.
    ASSERT_TRUE(c.set(kId, "Value_Amp", "-0.004"));
    EXPECT_EQ(c.value(kId, "MaxValue"), 2);
    c.windows(1);
    EXPECT_NEAR(c.volt(kOut), -4, 1e-8);
}

// The source has no wire, so it gets no node; the value is kept but drives nothing.
TEST(CurrSource, WithoutANodeAValueOnlyWaits)
{
    PartCircuit c(item("Current Source", kId));
    ASSERT_TRUE(c.set(kId, "Value_Amp", "0.5"));
    c.start();
    c.windows(1);
    EXPECT_EQ(c.node(kOut), nullptr);
    EXPECT_EQ(c.value(kId, "Value_Amp"), 0.5);
}

}  // namespace
