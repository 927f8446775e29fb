// The potentiometer: how total and wiper value split into the two inner
// resistors, the node the inner resistors meet on, and divider voltages.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/Potentiometer.h"
#include "kernel/ePin.h"

namespace {

using namespace part_test;

const char* const kId = "Potentiometer-1";

// Builds a pin or inner-part id by appending the suffix to the part id, so "-PinA" gives
// "Potentiometer-1-PinA".
std::string pin(const char* suffix)
{
    return std::string(kId) + suffix;
}

// Rail 5 V on A, B to ground, the wiper loaded with 1 kOhm to ground.
std::string loaded_divider(const Attributes& attributes)
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Potentiometer", kId, attributes)
           + item("Resistor", "Resistor-1", {{"Resistance", "1000"}}) + item("Ground", "Ground-1")
           + item("Ground", "Ground-2") + wire("Rail-1-outnod", pin("-PinA")) + wire(pin("-PinB"), "Ground-1-Gnd")
           + wire(pin("-PinM"), "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-2-Gnd");
}

// A new wiper sits at end A. Value_Ohm reads 1e-12, while resA holds 0.001 ohm and resB holds the
// remaining 999.999 of the 1000 ohm total.
TEST(Potentiometer, NewOneHasItsWiperAtEndA)
{
    PartCircuit c(item("Potentiometer", kId));
    Potentiometer* p = c.get<Potentiometer>(kId);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(c.value(kId, "Resistance"), 1000);
    EXPECT_DOUBLE_EQ(c.value(kId, "Value_Ohm"), 1e-12);
    EXPECT_DOUBLE_EQ(p->resA().getRes(), 0.001);
    EXPECT_DOUBLE_EQ(p->resB().getRes(), 999.999);

    // Each inner resistor joins one outer pin to one inner ePin: resA runs from PinA to ePinA, and
    // resB runs from ePinB to PinB. Every outer pin has index 0, and the inner ePin of resA has
    // index 1.
    EXPECT_EQ(p->eElement::getId(), pin("-eElement"));
    EXPECT_EQ(p->resA().getId(), pin("-resA"));
    EXPECT_EQ(p->resB().getId(), pin("-resB"));
    const std::vector<Pin*> pins = p->getPins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0]->getId(), pin("-PinA"));
    EXPECT_EQ(pins[1]->getId(), pin("-PinM"));
    EXPECT_EQ(pins[2]->getId(), pin("-PinB"));
    EXPECT_EQ(p->resA().getEpin(0), pins[0]);
    EXPECT_EQ(p->resA().getEpin(1)->getId(), pin("-ePinA"));
    EXPECT_EQ(p->resB().getEpin(0)->getId(), pin("-ePinB"));
    EXPECT_EQ(p->resB().getEpin(1), pins[2]);
    for (Pin* each : pins)
        EXPECT_EQ(each->getIndex(), 0);
    EXPECT_EQ(p->resA().getEpin(1)->getIndex(), 1);

    // The potentiometer's Dial group closes the list with flags 2.
    std::vector<std::string> expected = {"Main(0)", "Resistance|Resistance|Ω|double|0",
                                         "Value_Ohm|Current Value|Ω|double|0"};
    for (const std::string& line : dial_layout(2))
        expected.push_back(line);
    EXPECT_EQ(layout(*p), expected);
}

struct SplitCase
{
    std::vector<std::pair<const char*, const char*>> updates;
    double resA;
    double resB;
    double value;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << updates_text(c.updates);
}

class PotentiometerSplit : public ::testing::TestWithParam<SplitCase>
{
};

// The updates are applied in order, so later ones see the clamps set by earlier ones. The
// tolerances are relative, 1e-9 of each expected value.
TEST_P(PotentiometerSplit, TotalAndWiperGiveTheInnerResistors)
{
    const SplitCase& s = GetParam();
    PartCircuit c(item("Potentiometer", kId));
    for (const auto& [property, text] : s.updates)
        ASSERT_TRUE(c.set(kId, property, text));
    Potentiometer* p = c.get<Potentiometer>(kId);
    EXPECT_NEAR(p->resA().getRes(), s.resA, 1e-9 * s.resA);
    EXPECT_NEAR(p->resB().getRes(), s.resB, 1e-9 * s.resB);
    EXPECT_NEAR(c.value(kId, "Value_Ohm"), s.value, 1e-9 * s.value);
}

// A 2000 ohm wiper on a 1000 ohm total is held at 1000, with resB at 1e-6 and resA at 999.999999.
// A wiper of 0 reads back 1e-12, but resA stays at 0.001, while 0.0005 is taken as given. A total
// of 200 under a 500 ohm wiper pulls the wiper down to 200.
INSTANTIATE_TEST_SUITE_P(
    Potentiometer, PotentiometerSplit,
    ::testing::Values(SplitCase{{{"Value_Ohm", "500"}}, 500, 500, 500},
                      SplitCase{{{"Value_Ohm", "2000"}}, 999.999999, 1e-6, 1000},
                      SplitCase{{{"Value_Ohm", "0"}}, 0.001, 999.999, 1e-12},
                      SplitCase{{{"Value_Ohm", "0.0005"}}, 0.0005, 999.9995, 0.0005},
                      SplitCase{{{"Value_Ohm", "500"}, {"Resistance", "200"}}, 200 - 1e-6, 1e-6, 200},
                      // The wiper keeps its ohms, not its position.
                      SplitCase{{{"Value_Ohm", "250"}, {"Resistance", "500"}}, 250, 250, 250},
                      SplitCase{{{"Resistance", "0"}}, 1e-12, 1e-6, 1e-12},
                      SplitCase{{{"Resistance", "2e-6"}, {"Value_Ohm", "1e-6"}}, 1e-6, 1e-6, 1e-6}),
    tarnek_test::named_by(&SplitCase::updates));

// With index 0, setLinkedValue leaves the total at 1000, while index 1 sets Resistance to 100. The
// 300 ohm wiper is then held at the new total, so resA becomes 100 - 1e-6.
TEST(Potentiometer, ALinkedValueWithIndexZeroChangesNothing)
{
    PartCircuit c(item("Potentiometer", kId, {{"Value_Ohm", "300"}}));
    Potentiometer* p = c.get<Potentiometer>(kId);
    p->setLinkedValue(100, 0);
    EXPECT_EQ(c.value(kId, "Resistance"), 1000);
    p->setLinkedValue(100, 1);
    EXPECT_EQ(c.value(kId, "Resistance"), 100);
    EXPECT_DOUBLE_EQ(p->resA().getRes(), 100 - 1e-6);
}

TEST(Potentiometer, AnUnwiredWiperGetsTheRunsOwnMiddleNode)
{
    // A to the rail, B to ground: 5 V over the whole 1 kOhm.
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Potentiometer", kId, {{"Value_Ohm", "200"}})
                  + item("Ground", "Ground-1") + wire("Rail-1-outnod", pin("-PinA"))
                  + wire(pin("-PinB"), "Ground-1-Gnd"));
    Potentiometer* p = c.get<Potentiometer>(kId);
    // Two runs in a row check that each start again gives PinM and both inner ePins one mid node.
    // That node is listed among the run's nodes with a positive number.
    for (int run = 0; run < 2; ++run) {
        c.start();
        c.windows(2);
        eNode* mid = p->midNode();
        ASSERT_NE(mid, nullptr);
        EXPECT_EQ(mid->getId(), pin("-mideNode"));
        EXPECT_EQ(c.node(pin("-PinM")), mid);
        EXPECT_EQ(p->resA().getEpin(1)->getNode(), mid);
        EXPECT_EQ(p->resB().getEpin(0)->getNode(), mid);
        const std::vector<eNode*>& nodes = c.sim()->getNodeList();
        EXPECT_NE(std::find(nodes.begin(), nodes.end(), mid), nodes.end());
        EXPECT_GT(mid->getNumber(), 0);
        // With the wiper 200 ohm from A, resB holds 800 of the 1000 ohm, so the unloaded mid node
        // sits at 5 x 800 / 1000 = 4 V.
        EXPECT_NEAR(mid->getVolt(), 5.0 * 0.8, 1e-8);
        c.stop();
    }
}

TEST(Potentiometer, AWiredWiperJoinsTheInnerResistorsOnItsNode)
{
    // When PinM is wired, the node of the load resistor serves as the mid node.
    PartCircuit c(loaded_divider({{"Value_Ohm", "250"}}));
    c.start();
    c.windows(2);
    Potentiometer* p = c.get<Potentiometer>(kId);
    EXPECT_EQ(p->midNode(), c.node("Resistor-1-lPin"));
    EXPECT_EQ(p->resA().getEpin(1)->getNode(), c.node("Resistor-1-lPin"));
    // 250 above 750 || 1000.
    const double lower = 750.0 * 1000 / 1750;
    // The lower branch is about 428.6 ohm, so the wiper reads 5 x 428.6 / 678.6, about 3.16 V.
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), 5.0 * lower / (250 + lower), 1e-8);

    // The new wiper value shows after one more window: 250 || 1000 = 200 ohm below 750 gives 5 x
    // 200 / 950, about 1.05 V.
    ASSERT_TRUE(c.set(kId, "Value_Ohm", "750"));
    c.windows(1);
    const double lower2 = 250.0 * 1000 / 1250;
    EXPECT_NEAR(c.volt("Resistor-1-lPin"), 5.0 * lower2 / (750 + lower2), 1e-8);
}

TEST(Potentiometer, ValuesThatAreNotFiniteAreRefused)
{
    PartCircuit c(item("Potentiometer", kId, {{"Value_Ohm", "300"}}));
    StderrCapture err;
    // NaN and infinity are both refused, and both properties keep their earlier values of 300 and
    // 1000.
    EXPECT_FALSE(c.set(kId, "Value_Ohm", "nan"));
    EXPECT_FALSE(c.set(kId, "Resistance", "inf"));
    EXPECT_DOUBLE_EQ(c.value(kId, "Value_Ohm"), 300);
    EXPECT_DOUBLE_EQ(c.value(kId, "Resistance"), 1000);
}

}  // namespace
