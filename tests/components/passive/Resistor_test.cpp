// The resistor: its one property, and the node voltages it gives in small
// circuits, against the analytic values.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Resistor.h"

namespace {

using namespace part_test;

// Rail 5 V - R1 - mid - R2 - ground: mid = 5 V x R2 / (R1 + R2). The rail and
// the ground pins hold their nodes through 1e9 S, which moves these nodes by
// far less than the tolerance (ground stands at 1e-9 V).
std::string divider(const std::string& r1, const std::string& r2)
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "Resistor-1", {{"Resistance", r1}})
           + item("Resistor", "Resistor-2", {{"Resistance", r2}}) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Resistor-2-lPin")
           + wire("Resistor-2-rPin", "Ground-1-Gnd");
}

// Divider voltages are checked to 1e-8 V, well above the shift the rail and ground conductances
// cause.
constexpr double kVoltTolerance = 1e-8;

TEST(Resistor, NewResistorHas100OhmAndItsTwoPinsInItsElementSlots)
{
    PartCircuit c(item("Resistor", "Resistor-1"));
    Resistor* r = c.get<Resistor>("Resistor-1");
    ASSERT_NE(r, nullptr);
    // The default 100 ohm gives an admittance of 1 / 100 = 0.01 S.
    EXPECT_DOUBLE_EQ(r->getRes(), 100.0);
    EXPECT_DOUBLE_EQ(r->getAdmit(), 0.01);
    // The left pin fills element slot 0 and the right pin slot 1.
    EXPECT_EQ(r->getEpin(0)->getId(), "Resistor-1-lPin");
    EXPECT_EQ(r->getEpin(1)->getId(), "Resistor-1-rPin");
    // The element side of the resistor carries the same id as the component.
    EXPECT_EQ(r->eElement::getId(), "Resistor-1");
    EXPECT_DOUBLE_EQ(c.value("Resistor-1", "Resistance"), 100.0);
}

// A text set as "Resistance", with the ohms and the admittance (1 / ohms) it must give.
struct ResistanceCase
{
    const char* text;
    double ohms;
    double admittance;
};

// gtest prints a parameter with this in failure messages instead of its raw bytes.
void PrintTo(const ResistanceCase& c, std::ostream* os)
{
    *os << "Resistance \"" << c.text << "\"";
}

class ResistanceTexts : public ::testing::TestWithParam<ResistanceCase>
{
};

TEST_P(ResistanceTexts, ReadAsNumberWithUnitPrefixAndFloor)
{
    const ResistanceCase& c = GetParam();
    PartCircuit circuit(item("Resistor", "Resistor-1"));
    ASSERT_TRUE(circuit.set("Resistor-1", "Resistance", c.text));
    Resistor* r = circuit.get<Resistor>("Resistor-1");
    EXPECT_DOUBLE_EQ(r->getRes(), c.ohms);
    EXPECT_DOUBLE_EQ(r->getAdmit(), c.admittance);
}

// The "k" and "M" suffixes multiply by 1e3 and 1e6; zero and negative values are raised to the
// 1e-12 ohm floor, whose admittance is 1e12 S.
INSTANTIATE_TEST_SUITE_P(Resistor, ResistanceTexts,
                         ::testing::Values(ResistanceCase{"4.7 k", 4700.0, 1 / 4700.0},
                                           ResistanceCase{"220", 220.0, 1 / 220.0}, ResistanceCase{"1 M", 1e6, 1e-6},
                                           ResistanceCase{"0", 1e-12, 1e12}, ResistanceCase{"-5", 1e-12, 1e12}),
                         tarnek_test::named_by(&ResistanceCase::text));

TEST(Resistor, AZeroResistanceReadsBackAsTheFloor)
{
    PartCircuit c(item("Resistor", "Resistor-1", {{"Resistance", "0"}}));
    // The floor is what the property reads back, not the 0 that was written.
    EXPECT_DOUBLE_EQ(c.value("Resistor-1", "Resistance"), 1e-12);
}

// Two resistance texts and the expected middle voltage 5 x R2 / (R1 + R2).
struct DividerCase
{
    const char* r1;
    const char* r2;
    double mid;
};

void PrintTo(const DividerCase& c, std::ostream* os)
{
    *os << "\"" << c.r1 << "\" over \"" << c.r2 << "\"";
}

class Divider : public ::testing::TestWithParam<DividerCase>
{
};

TEST_P(Divider, MidNodeFollowsTheRatio)
{
    const DividerCase& d = GetParam();
    PartCircuit c(divider(d.r1, d.r2));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), 5.0, kVoltTolerance);
    EXPECT_NEAR(c.volt("Resistor-1-rPin"), d.mid, kVoltTolerance);
    EXPECT_NEAR(c.volt("Resistor-2-rPin"), 0.0, kVoltTolerance);
}

// 5 x 2000 / 3000 = 3.333 V; equal halves give 2.5 V; 5 x 4900 / 5000 = 4.9 V.
INSTANTIATE_TEST_SUITE_P(Resistor, Divider,
                         ::testing::Values(DividerCase{"1000", "2000", 10.0 / 3}, DividerCase{"1 k", "1 k", 2.5},
                                           DividerCase{"100", "4.9 k", 4.9}),
                         tarnek_test::named_by([](const DividerCase& c) {
                             // The test is named from both texts joined by "over".
                             return tarnek_test::test_name(c.r1, "over", c.r2);
                         }));

TEST(Resistor, AChangeDuringARunIsStampedAtOnceAndTheRunGoesOn)
{
    PartCircuit c(divider("1000", "2000"));
    c.start();
    c.windows(2);
    // 4 kOhm below 1 kOhm gives 5 x 4000 / 5000 = 4.0 V after one more window, and the change does
    // not stop the run.
    ASSERT_TRUE(c.set("Resistor-2", "Resistance", "4 k"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(1);
    EXPECT_NEAR(c.volt("Resistor-1-rPin"), 4.0, kVoltTolerance);
}

TEST(Resistor, AChangeWhileTheHostHoldsTheRunPausedLeavesItPaused)
{
    PartCircuit c(divider("1000", "2000"));
    c.start();
    c.windows(1);
    ASSERT_TRUE(c.sim()->pauseSim());
    // A change while the host holds the pause must not resume the run itself.
    ASSERT_TRUE(c.set("Resistor-2", "Resistance", "3000"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kPaused);
    c.sim()->resumeSim();
    c.windows(1);
    // After resuming, 5 x 3000 / 4000 = 3.75 V.
    EXPECT_NEAR(c.volt("Resistor-1-rPin"), 5.0 * 3 / 4, kVoltTolerance);
}

TEST(Resistor, AValueThatIsNotFiniteIsRefusedWithALineAndTheRunKeepsItsValue)
{
    PartCircuit c(divider("1000", "2000"));
    c.start();
    c.windows(1);
    // Each refused text writes exactly one error line and returns false.
    for (const std::string text : {"nan", "-inf"}) {
        StderrCapture err;
        EXPECT_FALSE(c.set("Resistor-2", "Resistance", text));
        EXPECT_EQ(err.text(), "Error: Resistor-2 Resistance: \"" + text + "\" is not a finite number\n");
    }
    c.windows(1);
    // The resistor keeps 2000 ohm, so the middle stays at 5 x 2000 / 3000 = 10/3 V.
    EXPECT_DOUBLE_EQ(c.get<Resistor>("Resistor-2")->getRes(), 2000);
    EXPECT_NEAR(c.volt("Resistor-1-rPin"), 10.0 / 3, kVoltTolerance);
}

TEST(Resistor, WithAnOpenPinNothingIsStamped)
{
    // The rail alone drives its node; the open resistor adds no load path.
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "Resistor-1")
                  + wire("Rail-1-outnod", "Resistor-1-lPin"));
    c.start();
    c.windows(1);
    // The unwired right pin gets no node, so the resistor has nothing to stamp.
    EXPECT_EQ(c.node("Resistor-1-rPin"), nullptr);
    // The tighter 1e-12 tolerance holds because no current flows from the rail.
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), 5.0, 1e-12);
}

}  // namespace
