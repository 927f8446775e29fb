// The battery: its Norton stamp, the limits of its two properties, and when
// a change made during a run reaches the circuit.

#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Battery.h"

namespace {

using namespace part_test;

// Battery across a load, its negative side on ground: the load carries
// V / (R + r) with r the internal resistance (0.001 ohm by default). The
// ground pins add 2 nano-ohms and 1 nV, far below the tolerance.
std::string loaded_battery(const std::string& load, const Attributes& battery = {})
{
    return item("Battery", "Battery-1", battery) + item("Resistor", "Resistor-1", {{"Resistance", load}})
           + item("Ground", "Ground-1") + item("Ground", "Ground-2") + wire("Battery-1-lPin", "Resistor-1-lPin")
           + wire("Resistor-1-rPin", "Ground-1-Gnd") + wire("Battery-1-rPin", "Ground-2-Gnd");
}

// Voltage divider of the Norton source against its load; for example, 9 V with a 10 ohm load
// behind 2 ohms inside gives 9 × 10 / 12 = 7.5 V.
double load_volts(double volts, double load, double internal)
{
    return volts * load / (load + internal);
}

// Before any run the battery is not connected, and its admittance is the reciprocal of the default
// resistance: 1 / 0.001 = 1000 S.
TEST(Battery, NewBatteryIs5VoltsBehind1MilliOhm)
{
    PartCircuit c(item("Battery", "Battery-1"));
    Battery* b = c.get<Battery>("Battery-1");
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->getVoltage(), 5.0);
    EXPECT_DOUBLE_EQ(b->getRes(), 0.001);
    EXPECT_DOUBLE_EQ(b->getAdmit(), 1000.0);
    EXPECT_FALSE(b->isConnected());
}

TEST(Battery, UnloadedItsPositiveSideStandsAtItsVoltage)
{
    // The positive side is wired to a resistor whose other end is open: a
    // node with nothing on it but the battery.
    PartCircuit c(item("Battery", "Battery-1") + item("Ground", "Ground-1") + item("Resistor", "Resistor-1")
                  + wire("Battery-1-rPin", "Ground-1-Gnd") + wire("Battery-1-lPin", "Resistor-1-lPin"));
    // Two windows are enough here because the circuit holds no reactive part, so the node settles
    // in the first solve.
    c.start();
    c.windows(2);
    EXPECT_TRUE(c.get<Battery>("Battery-1")->isConnected());
    // Nothing else loads the node, so the whole 5 V stands across the terminals with no drop
    // inside.
    EXPECT_NEAR(c.volt("Battery-1-lPin") - c.volt("Battery-1-rPin"), 5.0, 1e-9);
}

struct LoadCase
{
    const char* name;
    Attributes battery;
    const char* load;
    // Computed with load_volts from the same numbers the case passes to the circuit.
    double volts;  // expected across the load
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.battery) << ", load \"" << c.load << "\"";
}

class BatteryLoads : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(BatteryLoads, LoadVoltageFollowsTheNortonEquivalent)
{
    const LoadCase& l = GetParam();
    PartCircuit c(loaded_battery(l.load, l.battery));
    c.start();
    c.windows(2);
    EXPECT_NEAR(c.volt("Resistor-1-lPin") - c.volt("Resistor-1-rPin"), l.volts, 1e-7);
}

// With "Resistance" 0 the stored floor of 1e-14 ohm is what sits inside, so the 1 ohm load sees 5
// / (1 + 1e-14) V, which is 5 V within the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Battery, BatteryLoads,
    ::testing::Values(LoadCase{"Default", {}, "1000", load_volts(5, 1000, 0.001)},
                      LoadCase{"NineVolts", {{"Voltage", "9"}}, "1000", load_volts(9, 1000, 0.001)},
                      LoadCase{"TwoOhmsInside", {{"Voltage", "9"}, {"Resistance", "2"}}, "10", load_volts(9, 10, 2)},
                      LoadCase{"ZeroInsideIsTheFloor", {{"Resistance", "0"}}, "1", load_volts(5, 1, 1e-14)}),
    tarnek_test::named_by(&LoadCase::name));

struct LimitCase
{
    const char* property;
    const char* text;
    double voltage;
    double resistance;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class BatteryLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(BatteryLimits, ValuesBelowTheFloorAreStoredAsTheFloor)
{
    const LimitCase& l = GetParam();
    PartCircuit c(item("Battery", "Battery-1"));
    ASSERT_TRUE(c.set("Battery-1", l.property, l.text));
    Battery* b = c.get<Battery>("Battery-1");
    EXPECT_DOUBLE_EQ(b->getVoltage(), l.voltage);
    EXPECT_DOUBLE_EQ(b->getRes(), l.resistance);
}

// A "Voltage" at or below zero is stored as 1e-12 V and a "Resistance" at or below zero as 1e-14
// ohm. The property not being set keeps its default (5 V or 0.001 ohm).
INSTANTIATE_TEST_SUITE_P(
    Battery, BatteryLimits,
    ::testing::Values(LimitCase{"Voltage", "0", 1e-12, 0.001}, LimitCase{"Voltage", "-3", 1e-12, 0.001},
                      LimitCase{"Voltage", "12", 12.0, 0.001}, LimitCase{"Resistance", "0", 5.0, 1e-14},
                      LimitCase{"Resistance", "-1", 5.0, 1e-14}, LimitCase{"Resistance", "2", 5.0, 2.0}),
    tarnek_test::named_by([](const LimitCase& c) { return tarnek_test::test_name(c.property, c.text); }));

TEST(Battery, ChangesDuringARunReachTheCircuitAtTheNextWindow)
{
    PartCircuit c(loaded_battery("1000"));
    c.start();
    c.windows(2);
    // The node voltage read before the change, compared exactly below to show the setters
    // themselves solve nothing.
    const double before = c.volt("Resistor-1-lPin");

    ASSERT_TRUE(c.set("Battery-1", "Voltage", "12"));
    ASSERT_TRUE(c.set("Battery-1", "Resistance", "1000"));
    EXPECT_EQ(c.volt("Resistor-1-lPin"), before);  // nothing solved yet
    // The first window after the change stamps the new values: 12 V behind 1000 ohms into the 1000
    // ohm load leaves 6 V across it.
    c.windows(1);
    EXPECT_NEAR(c.volt("Resistor-1-lPin") - c.volt("Resistor-1-rPin"), load_volts(12, 1000, 1000), 1e-7);
}

TEST(Battery, WithAnOpenTerminalItStampsNoCurrentAndIgnoresChanges)
{
    // Only the positive side is wired, and the negative pin stays open, so the battery never
    // reports itself connected.
    PartCircuit c(item("Battery", "Battery-1") + item("Resistor", "Resistor-1") + item("Ground", "Ground-1")
                  + wire("Battery-1-lPin", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd"));
    c.start();
    c.windows(2);
    EXPECT_FALSE(c.get<Battery>("Battery-1")->isConnected());
    // The resistor ties the open node to ground, so it sits at 0 V.
    EXPECT_NEAR(c.volt("Battery-1-lPin"), 0.0, 1e-8);
    ASSERT_TRUE(c.set("Battery-1", "Voltage", "9"));
    c.windows(1);
    // The new voltage is taken but not stamped while a terminal is open, so the node stays at 0 V.
    EXPECT_NEAR(c.volt("Battery-1-lPin"), 0.0, 1e-8);
}

}  // namespace
