// The voltage regulator: regulation, dropout and the settle threshold of its
// current pair against the closed forms, and an unwired reference.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/VoltReg.h"
#include "components/common/PartCircuit.h"

namespace {

using namespace part_test;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

// An input rail, the reference grounded (unless `wiredRef` is false) and a
// 1 kOhm load. The output sags by the load current x 1 uOhm, below 1e-8 V.
std::string regulator(const std::string& volts, const Attributes& reg = {}, bool wiredRef = true)
{
    std::string text = item("Rail", "In", {{"Voltage", volts}}) + item("VoltReg", "VoltReg-1", reg)
                       + item("Resistor", "Load", {{"Resistance", "1 k"}}) + item("Ground", "Ground-1")
                       + wire("In-outnod", "VoltReg-1-input") + wire("VoltReg-1-output", "Load-lPin")
                       + wire("Load-rPin", "Ground-1-Gnd");
    if (wiredRef)
        text += item("Ground", "Ground-2") + wire("VoltReg-1-ref", "Ground-2-Gnd");
    return text;
}

constexpr double kSag = 1e-8;

TEST(VoltReg, NewRegulatorHasItsPinsAndOneVoltTwo)
{
    PartCircuit c(item("VoltReg", "VoltReg-1"));
    VoltReg* reg = c.get<VoltReg>("VoltReg-1");
    ASSERT_NE(reg, nullptr);
    EXPECT_DOUBLE_EQ(c.value("VoltReg-1", "Voltage"), 1.2);
    EXPECT_DOUBLE_EQ(reg->getAdmit(), 1e6);
    const char* ids[] = {"VoltReg-1-input", "VoltReg-1-output", "VoltReg-1-ref"};
    ASSERT_EQ(reg->getPins().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reg->getPins()[static_cast<std::size_t>(i)]->getId(), ids[i]);
        EXPECT_EQ(reg->getPins()[static_cast<std::size_t>(i)]->getIndex(), i);
        EXPECT_EQ(reg->getEpin(i), reg->getPins()[static_cast<std::size_t>(i)]);
    }
}

INSTANTIATE_TEST_SUITE_P(VoltReg, PropertyUpdates,
                         ::testing::Combine(::testing::Values("VoltReg"),
                                            ::testing::Values(UpdateCase{"Stored", "Voltage", "3.3", true, 3.3, ""},
                                                              UpdateCase{"Negative", "Voltage", "-2", true, -2, ""},
                                                              UpdateCase{"NotFinite", "Voltage", "inf", false, 1.2,
                                                                         "is not a finite number"})),
                         active_test::update_name);

struct RegulationCase
{
    const char* name;
    const char* input;
    const char* voltage;
    double output;
};

void PrintTo(const RegulationCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.input << " V in, " << c.voltage << " V set";
}

class VoltRegOutputs : public ::testing::TestWithParam<RegulationCase>
{
};

// With 0.7 V of headroom the output holds the voltage; below it the output
// follows the input 0.7 V lower, and 0 V under 0.7 V. An input below 1 uV
// counts as 0 V: no regulating current, the output follows it.
TEST_P(VoltRegOutputs, RegulateOrDropOut)
{
    const RegulationCase& r = GetParam();
    PartCircuit c(regulator(r.input, {{"Voltage", r.voltage}}));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("VoltReg-1-output"), r.output, kSag);
}

INSTANTIATE_TEST_SUITE_P(VoltReg, VoltRegOutputs,
                         ::testing::Values(RegulationCase{"Default", "5", "1.2", 1.2},
                                           RegulationCase{"ThreeVoltThree", "5", "3.3", 3.3},
                                           RegulationCase{"AtTheEdge", "4", "3.3", 3.3},
                                           RegulationCase{"Dropout", "1.5", "3.3", 0.8},
                                           RegulationCase{"BelowDropout", "0.5", "1.2", 0},
                                           RegulationCase{"InputBelowOneMicrovolt", "0.0000005", "1.2", 5e-7}),
                         tarnek_test::named_by(&RegulationCase::name));

// A new voltage waits for the next window. The pair is re-stamped only when
// it moves by 1 mA, 1 nV of needed drop through the 1e6 S path: a smaller
// change leaves the output where it was.
TEST(VoltReg, VoltageChangesApplyAtTheNextWindowAboveTheSettleThreshold)
{
    PartCircuit c(regulator("5"));
    c.start();
    c.windows(3);
    const double before = c.volt("VoltReg-1-output");
    ASSERT_NEAR(before, 1.2, kSag);

    ASSERT_TRUE(c.set("VoltReg-1", "Voltage", "1.2000000005"));
    c.windows(2);
    EXPECT_EQ(c.volt("VoltReg-1-output"), before);

    ASSERT_TRUE(c.set("VoltReg-1", "Voltage", "3.3"));
    EXPECT_EQ(c.volt("VoltReg-1-output"), before);
    c.windows(2);
    EXPECT_NEAR(c.volt("VoltReg-1-output"), 3.3, kSag);
}

TEST(VoltReg, AnUnwiredReferenceLeavesTheBareResistor)
{
    PartCircuit c(regulator("5", {}, false));
    VoltReg* reg = c.get<VoltReg>("VoltReg-1");
    c.start();
    c.windows(3);
    EXPECT_FALSE(reg->isConnected());
    EXPECT_NEAR(c.volt("VoltReg-1-output"), 5, kSag);
    ASSERT_TRUE(c.set("VoltReg-1", "Voltage", "3.3"));
    c.windows(2);
    EXPECT_NEAR(c.volt("VoltReg-1-output"), 5, kSag);
}

}  // namespace
