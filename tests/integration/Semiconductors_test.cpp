// Transistors and diodes in real-time runs as the host sees them: an NPN
// switch lighting a red LED, a MOSFET switch, zener and forward diodes on
// probes, driven by rail changes and property updates from the host.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values the stream carries.

#include <string>

#include <gtest/gtest.h>

#include "ProbeRanges.h"

namespace {

using host_run::CircuitText;
using Semiconductors = probe_ranges::ProbeRangeTest;

// An NPN switch: the base rail through 10 kOhm; 5 V through 220 Ohm and a
// red LED into the collector. Saturated, the LED carries about 14 mA
// (brightness 175); at gain 10 the transistor is active and the LED
// carries ten times the base current, 4.4 mA (brightness 97).
TEST_F(Semiconductors, BipolarSwitchLightsItsLedWithTheBaseRail)
{
    CircuitText c;
    c.item("BJT", "BJT-1")
        .item("Probe", "BJT-1", "voltMes=\"collector\"")
        .item("Resistor", "Rb", "Resistance=\"10 k\"")
        .item("Resistor", "Rc", "Resistance=\"220\"")
        .item("Led", "Led-1", "Color=\"Red\"")
        .item("Ground", "Ground-1")
        .rail("1", "0", "Rb-lPin")
        .wire("Rb-rPin", "BJT-1-base")
        .rail("2", "5", "Rc-lPin")
        .wire("Rc-rPin", "Led-1-lPin")
        .wire("Led-1-rPin", "BJT-1-collector")
        .wire("BJT-1-emiter", "Ground-1-Gnd");
    start(c);
    ASSERT_TRUE(seen({{"Led-1", {0, 0}}, {"BJT-1-collector", {4.99, 5.0}}}));

    EXPECT_EQ(update("Rail-1", "Voltage", "5"), yes);
    ASSERT_TRUE(seen({{"Led-1", {168, 178}}, {"BJT-1-collector", {0.03, 0.25}}}));

    EXPECT_EQ(update("BJT-1", "Gain", "10"), yes);
    ASSERT_TRUE(seen({{"Led-1", {94, 100}}}));
    EXPECT_EQ(update("BJT-1", "Gain", "-1"), no);
    EXPECT_EQ(update("BJT-1", "Gain", "0"), no);
    EXPECT_TRUE(stays({{"Led-1", {94, 100}}}));
}

// A MOSFET switch: 5 V through 1 kOhm into the drain, the gate on a rail.
// On at 5 V the channel takes the square-law current (12.7 mV on the
// drain); a threshold of 8 V keeps it off; 12 V is refused, and a 15 V gate
// then drives it fully on, through its 1 Ohm (5.0 mV).
TEST_F(Semiconductors, MosfetSwitchFollowsItsGateAndThreshold)
{
    CircuitText c;
    c.item("Mosfet", "Mosfet-1")
        .item("Probe", "Mosfet-1", "voltMes=\"Dren\"")
        .item("Resistor", "Rd", "Resistance=\"1 k\"")
        .item("Ground", "Ground-1")
        .rail("1", "0", "Mosfet-1-Gate")
        .rail("2", "5", "Rd-lPin")
        .wire("Rd-rPin", "Mosfet-1-Dren")
        .wire("Mosfet-1-Sour", "Ground-1-Gnd");
    start(c);
    ASSERT_TRUE(seen({{"Mosfet-1-Dren", {4.999, 5.0}}}));

    EXPECT_EQ(update("Rail-1", "Voltage", "5"), yes);
    ASSERT_TRUE(seen({{"Mosfet-1-Dren", {0.008, 0.020}}}));

    EXPECT_EQ(update("Mosfet-1", "Threshold", "8"), yes);
    ASSERT_TRUE(seen({{"Mosfet-1-Dren", {4.999, 5.0}}}));

    EXPECT_EQ(update("Mosfet-1", "Threshold", "12"), no);
    EXPECT_EQ(update("Rail-1", "Voltage", "15"), yes);
    ASSERT_TRUE(seen({{"Mosfet-1-Dren", {0.004, 0.006}}}));
}

// A zener behind 1 kOhm from 12 V regulates at 5.6 V; a forward diode from
// 5 V through 1 kOhm drops 0.525 V. The zener follows a new breakdown
// voltage and a higher rail, refuses an unusable saturation current, and
// stops regulating with the plain diode model. Two more zeners get their
// breakdown from the older "Zener_Volt" attribute: -4.7 regulates at
// 4.7 V; "abc" is logged and leaves 5.6 V.
TEST_F(Semiconductors, ZenerAndDiodeHoldTheirVoltages)
{
    CircuitText c;
    c.item("Zener", "Zener-1")
        .item("Probe", "Zener-1", "voltMes=\"rPin\"")
        .item("Zener", "Zener-2", "Zener_Volt=\"-4.7\"")
        .item("Probe", "Zener-2", "voltMes=\"rPin\"")
        .item("Zener", "Zener-3", "Zener_Volt=\"abc\"")
        .item("Probe", "Zener-3", "voltMes=\"rPin\"")
        .item("Diode", "Diode-1")
        .item("Probe", "Diode-1", "voltMes=\"lPin\"");
    for (const std::string n : {"1", "2", "3"}) {
        c.item("Resistor", "R-" + n, "Resistance=\"1 k\"")
            .item("Ground", "Ground-" + n)
            .rail(n, "12", "R-" + n + "-lPin")
            .wire("R-" + n + "-rPin", "Zener-" + n + "-rPin")
            .wire("Zener-" + n + "-lPin", "Ground-" + n + "-Gnd");
    }
    c.item("Resistor", "R-4", "Resistance=\"1 k\"")
        .item("Ground", "Ground-4")
        .rail("4", "5", "R-4-lPin")
        .wire("R-4-rPin", "Diode-1-lPin")
        .wire("Diode-1-rPin", "Ground-4-Gnd");
    start(c);
    ASSERT_TRUE(seen({{"Zener-1-rPin", {5.59, 5.63}},
                      {"Zener-2-rPin", {4.69, 4.73}},
                      {"Zener-3-rPin", {5.59, 5.63}},
                      {"Diode-1-lPin", {0.51, 0.54}}}));
    EXPECT_NE(engine->readLog().find("Error: Zener-3 Zener_Volt: \"abc\" does not begin with a number\n"),
              std::string::npos);

    EXPECT_EQ(update("Zener-1", "BrkDownV", "3.3"), yes);
    ASSERT_TRUE(seen({{"Zener-1-rPin", {3.29, 3.33}}}));
    EXPECT_EQ(update("Zener-1", "SatCurrent", "6 mA"), no);
    EXPECT_EQ(update("Rail-1", "Voltage", "20"), yes);
    ASSERT_TRUE(seen({{"Zener-1-rPin", {3.30, 3.36}}}));
    EXPECT_EQ(update("Zener-1", "Model", "Diode Default"), yes);
    ASSERT_TRUE(seen({{"Zener-1-rPin", {19.99, 20.0}}}));
    EXPECT_TRUE(stays({{"Zener-2-rPin", {4.69, 4.73}}, {"Diode-1-lPin", {0.51, 0.54}}}));
}

}  // namespace
