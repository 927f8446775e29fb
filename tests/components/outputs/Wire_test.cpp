// The wire meter: the current it reports and the voltage of its output pin.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/Wire.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;

// Rail - wire meter - resistor - ground, the wire meter's output pin loaded
// by 1 TOhm to ground so that its node exists but is driven by nothing else.
std::string series(const std::string& railVolts, const std::string& ohms, bool reversed = false)
{
    const std::string in = reversed ? "Wire-1-rPin" : "Wire-1-lPin";
    const std::string out = reversed ? "Wire-1-lPin" : "Wire-1-rPin";
    return item("Rail", "Rail-1", {{"Voltage", railVolts}}) + item("Wire", "Wire-1")
           + item("Resistor", "Resistor-1", {{"Resistance", ohms}})
           + item("Resistor", "Resistor-2", {{"Resistance", "1e12"}}) + item("Ground", "Ground-1")
           + item("Ground", "Ground-2") + wire("Rail-1-outnod", in) + wire(out, "Resistor-1-lPin")
           + wire("Resistor-1-rPin", "Ground-1-Gnd") + wire("Wire-1-outnod", "Resistor-2-lPin")
           + wire("Resistor-2-rPin", "Ground-2-Gnd");
}

struct CurrentCase
{
    const char* name;
    const char* volts;
    const char* ohms;
    bool reversed;
    double amperes;
};

void PrintTo(const CurrentCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.volts << " V through " << c.ohms << " ohm" << (c.reversed ? ", reversed" : "");
}

class WireCurrents : public ::testing::TestWithParam<CurrentCase>
{
};

TEST_P(WireCurrents, ReportsTheSeriesCurrentFromLeftToRightPin)
{
    const CurrentCase& w = GetParam();
    PartCircuit c(series(w.volts, w.ohms, w.reversed));
    c.start();
    c.windows(3);  // the output pin follows one window late
    Wire* meter = c.get<Wire>("Wire-1");
    // The current is the tiny drop across 1 micro-ohm times 1e6: the solver's
    // rounding of the node voltages (conductances from 1e-12 to 1e9 S in one
    // matrix) shows at about 1e-7 of it.
    const double tolerance = 1e-6 * std::abs(w.amperes);
    EXPECT_NEAR(meter->getCurrent(), w.amperes, tolerance);
    EXPECT_NEAR(c.volt("Wire-1-outnod"), w.amperes, tolerance);
    EXPECT_NEAR(c.volt("Wire-1-lPin") - c.volt("Wire-1-rPin"), 1e-6 * w.amperes, 1e-6 * tolerance);
}

INSTANTIATE_TEST_SUITE_P(Wire, WireCurrents,
                         ::testing::Values(CurrentCase{"FiveMilliamps", "5", "1000", false, 0.005},
                                           CurrentCase{"Reversed", "15", "1000", true, -0.015},
                                           CurrentCase{"OneAmp", "10", "10", false, 1.0}),
                         tarnek_test::named_by(&CurrentCase::name));

TEST(Wire, WithAnOpenPinItReportsNoCurrentAndDrivesZero)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Wire", "Wire-1")
                  + item("Resistor", "Resistor-2", {{"Resistance", "1e12"}}) + item("Ground", "Ground-2")
                  + wire("Rail-1-outnod", "Wire-1-lPin") + wire("Wire-1-outnod", "Resistor-2-lPin")
                  + wire("Resistor-2-rPin", "Ground-2-Gnd"));
    c.start();
    c.windows(3);
    EXPECT_EQ(c.get<Wire>("Wire-1")->getCurrent(), 0.0);
    EXPECT_NEAR(c.volt("Wire-1-outnod"), 0.0, 1e-12);
}

TEST(Wire, HasThreePinsAndTheBaseProperties)
{
    PartCircuit c(item("Wire", "Wire-1"));
    Wire* meter = c.get<Wire>("Wire-1");
    const std::vector<Pin*> pins = meter->getPins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0]->getId(), "Wire-1-lPin");
    EXPECT_EQ(pins[1]->getId(), "Wire-1-rPin");
    EXPECT_EQ(pins[2]->getId(), "Wire-1-outnod");
    EXPECT_EQ(pins[2], meter->outPin());
    EXPECT_DOUBLE_EQ(meter->getRes(), 1e-6);
    ASSERT_EQ(meter->getPropGroups().size(), 1u);
}

TEST(Wire, StoppingTheRunDrivesTheOutputToZero)
{
    PartCircuit c(series("5", "1000"));
    c.start();
    c.windows(3);
    c.stop();
    EXPECT_DOUBLE_EQ(c.get<Wire>("Wire-1")->outPin()->getOutHighV(), 0.0);
}

}  // namespace
