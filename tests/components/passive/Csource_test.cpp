// The controlled source: its four kinds against their control voltage or
// current, fixed mode with and without a link, and pushed control values.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Csource.h"
#include "components/passive/PassiveParts.h"
#include "framework/Linkable.h"

namespace {

using namespace part_test;

const char* const kId = "Csource-1";

std::string pin(const char* suffix)
{
    return std::string(kId) + suffix;
}

enum class Control { Volts2, Milliamps5 };

// Output 1 into 1 kOhm to ground, output 2 and the control minus pin
// grounded. The control plus pin stands at 2 V (a rail), or takes 5 mA
// from a 5 V rail through 1 kOhm (the control pins of a current-controlled
// source are nearly a short).
std::string controlled(Control control, const Attributes& attributes)
{
    std::string text = item("Csource", kId, attributes) + item("Resistor", "Load-1", {{"Resistance", "1000"}})
                       + item("Ground", "Ground-1") + item("Ground", "Ground-2") + item("Ground", "Ground-3")
                       + wire(pin("-s1Pin"), "Load-1-lPin") + wire("Load-1-rPin", "Ground-1-Gnd")
                       + wire(pin("-s2Pin"), "Ground-2-Gnd") + wire(pin("-cmPin"), "Ground-3-Gnd");
    if (control == Control::Volts2)
        return text + item("Rail", "Rail-1", {{"Voltage", "2"}}) + wire("Rail-1-outnod", pin("-cpPin"));
    return text + item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "Feed-1", {{"Resistance", "1000"}})
           + wire("Rail-1-outnod", "Feed-1-lPin") + wire("Feed-1-rPin", pin("-cpPin"));
}

// Output 1's voltage after two windows.
double output_volts(PartCircuit& c)
{
    c.start();
    c.windows(2);
    return c.volt(pin("-s1Pin"));
}

TEST(Csource, NewOneIsAVoltageControlledCurrentSource)
{
    PartCircuit c(item("Csource", kId));
    Csource* s = c.get<Csource>(kId);
    ASSERT_NE(s, nullptr);
    const std::vector<Pin*> pins = s->getPins();
    ASSERT_EQ(pins.size(), 4u);
    const char* suffixes[] = {"-cpPin", "-cmPin", "-s1Pin", "-s2Pin"};
    const int indexes[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pins[i]->getId(), pin(suffixes[i]));
        EXPECT_EQ(pins[i]->getIndex(), indexes[i]);
    }
    EXPECT_EQ(s->getEpin(0), pins[0]);
    EXPECT_EQ(s->getEpin(1), pins[1]);
    EXPECT_EQ(layout(*s), (std::vector<std::string>{"Main(0)", "CurrSource|Current Source||bool|0",
                                                    "CurrControl|Current Controlled||bool|2",
                                                    "Control_Pins|Use Control Pins||bool|2", "Gain|Gain||double|0",
                                                    "Voltage|Voltage|V|double|0", "Current|Current|A|double|0"}));
    EXPECT_EQ(c.prop(kId, "CurrSource"), "true");
    EXPECT_EQ(c.prop(kId, "CurrControl"), "false");
    EXPECT_EQ(c.prop(kId, "Control_Pins"), "true");
    EXPECT_EQ(c.value(kId, "Gain"), 1);
    EXPECT_EQ(c.value(kId, "Voltage"), 5);
    EXPECT_EQ(c.value(kId, "Current"), 1);
    c.start();
    EXPECT_DOUBLE_EQ(s->getAdmit(), 1e-9);  // the control pins are nearly open
}

struct KindCase
{
    const char* name;
    Control control;
    Attributes attributes;
    double volts;  // output 1 against ground
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name << ": " << updates_text(c.attributes);
}

class CsourceKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(CsourceKinds, OutputFollowsTheControl)
{
    const KindCase& k = GetParam();
    PartCircuit c(controlled(k.control, k.attributes));
    EXPECT_NEAR(output_volts(c), k.volts, 1e-6 * std::max(1.0, std::abs(k.volts)));
}

// A current output of I out of output 1 stands output 1 at -I x 1 kOhm; a
// voltage output stands it at the voltage. A 5 mA control current is
// 5 mA x (1 - 1e-12) through the near short.
INSTANTIATE_TEST_SUITE_P(
    Csource, CsourceKinds,
    ::testing::Values(
        KindCase{"Vccs", Control::Volts2, {{"Gain", "0.001"}}, -2},
        KindCase{"VccsInverted", Control::Volts2, {{"Gain", "-0.002"}}, 4},
        KindCase{"DefaultVccs", Control::Volts2, {}, -2000},
        KindCase{"Vcvs", Control::Volts2, {{"CurrSource", "false"}, {"Gain", "3"}}, 6},
        KindCase{"VcvsInverted", Control::Volts2, {{"CurrSource", "false"}, {"Gain", "-2"}}, -4},
        KindCase{"Cccs", Control::Milliamps5, {{"CurrControl", "true"}, {"Gain", "2"}}, -10},
        KindCase{"Ccvs", Control::Milliamps5, {{"CurrSource", "false"}, {"CurrControl", "true"}, {"Gain", "100"}}, 0.5},
        KindCase{"FixedVoltage", Control::Volts2, {{"CurrSource", "false"}, {"Control_Pins", "false"}}, 5},
        KindCase{"FixedCurrent", Control::Volts2, {{"Control_Pins", "false"}, {"Current", "0.003"}}, -3},
        KindCase{"NegativeVoltageIsZero",
                 Control::Volts2,
                 {{"CurrSource", "false"}, {"Control_Pins", "false"}, {"Voltage", "-5"}},
                 0}),
    tarnek_test::named_by(&KindCase::name));

TEST(Csource, NegativeSettingsReadBackAsZeroAndTheGainIsFree)
{
    PartCircuit c(item("Csource", kId));
    ASSERT_TRUE(c.set(kId, "Voltage", "-5"));
    ASSERT_TRUE(c.set(kId, "Current", "-1"));
    ASSERT_TRUE(c.set(kId, "Gain", "-1e6"));
    EXPECT_EQ(c.value(kId, "Voltage"), 0);
    EXPECT_EQ(c.value(kId, "Current"), 0);
    EXPECT_EQ(c.value(kId, "Gain"), -1e6);
    StderrCapture err;
    EXPECT_FALSE(c.set(kId, "Gain", "inf"));
    EXPECT_EQ(c.value(kId, "Gain"), -1e6);
}

TEST(Csource, CurrentControlJoinsTheControlPins)
{
    PartCircuit c(controlled(Control::Milliamps5, {{"CurrControl", "true"}}));
    EXPECT_DOUBLE_EQ(c.get<Csource>(kId)->getAdmit(), 999999999.9999999);
    EXPECT_NEAR(output_volts(c), -5, 1e-5);
    EXPECT_NEAR(c.volt(pin("-cpPin")), 0, 1e-8);
}

bool has_wire(PartCircuit& c, const char* suffix)
{
    return c.circuit()->getPin(pin(suffix))->getConnector() != nullptr;
}

TEST(Csource, FixedModeTakesTheControlWiresOutForGood)
{
    PartCircuit c(controlled(Control::Volts2, {{"Current", "0.003"}}));
    ASSERT_TRUE(has_wire(c, "-cpPin"));
    ASSERT_TRUE(c.set(kId, "Control_Pins", "false"));
    EXPECT_FALSE(has_wire(c, "-cpPin"));
    EXPECT_FALSE(has_wire(c, "-cmPin"));
    EXPECT_TRUE(has_wire(c, "-s1Pin"));
    ASSERT_TRUE(c.set(kId, "Control_Pins", "true"));
    EXPECT_FALSE(has_wire(c, "-cpPin"));
    // Unwired control pins read 0 V: a controlled source then gives nothing.
    EXPECT_NEAR(output_volts(c), 0, 1e-8);
}

TEST(Csource, AFixedItemLineDropsTheWiresAtTheStartAndTheRunGivesTheFixedCurrent)
{
    PartCircuit c(controlled(Control::Volts2, {{"Control_Pins", "false"}, {"Current", "0.003"}}));
    ASSERT_TRUE(has_wire(c, "-cpPin"));  // the wires came after the item line
    EXPECT_NEAR(output_volts(c), -3, 1e-8);
    EXPECT_FALSE(has_wire(c, "-cpPin"));
    ASSERT_TRUE(c.set(kId, "Current", "-1"));
    c.windows(1);
    EXPECT_NEAR(c.volt(pin("-s1Pin")), 0, 1e-8);
}

TEST(Csource, ControlPinsOffDuringARunGivesTheFixedCurrentAtTheNextWindow)
{
    PartCircuit c(controlled(Control::Volts2, {{"Gain", "0.001"}, {"Current", "0.003"}}));
    EXPECT_NEAR(output_volts(c), -2, 1e-8);
    ASSERT_TRUE(c.set(kId, "Control_Pins", "false"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_FALSE(has_wire(c, "-cpPin"));
    c.windows(1);
    EXPECT_NEAR(c.volt(pin("-s1Pin")), -3, 1e-8);
    // The rail no longer moves the output.
    ASSERT_TRUE(c.set("Rail-1", "Voltage", "4"));
    c.windows(1);
    EXPECT_NEAR(c.volt(pin("-s1Pin")), -3, 1e-8);
}

class Driver : public Linkable
{
};

TEST(Csource, ALinkedSourceTakesPushedValuesAndKeepsItsWires)
{
    // Without control pins, the link keeps it controlled.
    Driver driver;  // outlives the circuit
    PartCircuit c(controlled(Control::Volts2, {{"Control_Pins", "false"}, {"Current", "0.003"}}));
    Csource* s = c.get<Csource>(kId);
    ASSERT_TRUE(s->setLinkedTo(&driver));
    EXPECT_FALSE(s->setLinkedTo(&driver));
    c.start();
    c.windows(1);
    EXPECT_TRUE(has_wire(c, "-cpPin"));
    // Pushed 0.5 V with gain 1: 0.5 A out of output 1.
    s->setLinkedValue(0.5, 0);
    c.windows(1);
    EXPECT_NEAR(c.volt(pin("-s1Pin")), -500, 1e-5);
    EXPECT_EQ(s->getControlValue(), 0.5);
    c.stop();

    // Unlinked, it is fixed: the wires go and the fixed current flows.
    ASSERT_TRUE(s->setLinkedTo(nullptr));
    EXPECT_FALSE(has_wire(c, "-cpPin"));
    EXPECT_NEAR(output_volts(c), -3, 1e-8);
}

TEST(Csource, APushedCurrentDrivesACurrentControlledVoltageSource)
{
    Driver driver;  // outlives the circuit
    PartCircuit c(
        controlled(Control::Volts2,
                   {{"CurrSource", "false"}, {"CurrControl", "true"}, {"Control_Pins", "false"}, {"Gain", "100"}}));
    Csource* s = c.get<Csource>(kId);
    ASSERT_TRUE(s->setLinkedTo(&driver));
    c.start();
    c.windows(1);
    s->setLinkedValue(0.005, 0);
    c.windows(1);
    EXPECT_NEAR(c.volt(pin("-s1Pin")), 0.5, 1e-6);
    EXPECT_NEAR(s->getControlValue(), 0.005 / 999999999.9999999, 1e-24);
}

}  // namespace
