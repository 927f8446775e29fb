// Diacs, thyristors and triacs in real-time runs as the host sees them:
// each device behind its series resistor, probed between the two, fires,
// latches and turns off as the host steps its rails.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values the stream carries.

#include <string>

#include <gtest/gtest.h>

#include "ProbeRanges.h"

namespace {

using host_run::CircuitText;
using probe_ranges::Range;

using Thyristors = probe_ranges::ProbeRangeTest;

// A diac behind 1 kOhm: 40 V fires it (13.7 V across: a junction and
// 500 Ohm), 20 V holds it (13 mA), 15 V lets it go (9.7 mA, below 10 mA),
// 25 V stays below its 30 V breakdown, 35 V fires it again.
TEST_F(Thyristors, DiacFiresAboveBreakdownAndHoldsAboveItsCurrent)
{
    CircuitText c;
    c.item("Diac", "Diac-1")
        .item("Probe", "Diac-1", "voltMes=\"lPin\"")
        .item("Resistor", "R-1", "Resistance=\"1 k\"")
        .item("Ground", "Ground-1")
        .rail("1", "40", "R-1-lPin")
        .wire("R-1-rPin", "Diac-1-lPin")
        .wire("Diac-1-rPin", "Ground-1-Gnd");
    start(c);
    ASSERT_TRUE(seen({{"Diac-1-lPin", {13.6, 13.9}}}));
    const struct
    {
        const char* volts;
        Range across;
    } steps[] = {{"20", {6.95, 7.15}}, {"15", {14.99, 15.0}}, {"25", {24.99, 25.0}}, {"35", {11.9, 12.2}}};
    for (const auto& step : steps) {
        EXPECT_EQ(update("Rail-1", "Voltage", step.volts), yes);
        ASSERT_TRUE(seen({{"Diac-1-lPin", step.across}})) << step.volts << " V";
    }
}

// A thyristor and a triac, each behind 470 Ohm from 12 V with its gate fed
// from a rail through 220 Ohm: a 5 V gate fires both, they stay on when
// the gates return to 0 V, turn off when the anode rails drop to 3 V, and
// stay off at 12 V again.
TEST_F(Thyristors, ThyristorAndTriacLatchUntilTheirCurrentFalls)
{
    CircuitText c;
    for (const std::string device : {"SCR", "Triac"}) {
        const std::string id = device + "-1";
        const std::string n = device == "SCR" ? "1" : "3";
        const std::string g = device == "SCR" ? "2" : "4";
        c.item(device, id)
            .item("Probe", id, "voltMes=\"lPin\"")
            .item("Resistor", "Ra-" + n, "Resistance=\"470\"")
            .item("Resistor", "Rg-" + g, "Resistance=\"220\"")
            .item("Ground", "Ground-" + n)
            .rail(n, "12", "Ra-" + n + "-lPin")
            .wire("Ra-" + n + "-rPin", id + "-lPin")
            .wire(id + "-rPin", "Ground-" + n + "-Gnd")
            .rail(g, "0", "Rg-" + g + "-lPin")
            .wire("Rg-" + g + "-rPin", id + "-gPin");
    }
    start(c);
    const Range off{11.98, 12.0};
    const Range on{0.55, 0.70};
    ASSERT_TRUE(seen({{"SCR-1-lPin", off}, {"Triac-1-lPin", off}}));

    const struct
    {
        const char* anode;
        const char* gate;
        Range across;
    } steps[] = {{"12", "5", on}, {"12", "0", on}, {"3", "0", {2.99, 3.0}}, {"12", "0", off}};
    for (const auto& step : steps) {
        for (const char* rails : {"12", "34"}) {
            EXPECT_EQ(update(std::string("Rail-") + rails[0], "Voltage", step.anode), yes);
            EXPECT_EQ(update(std::string("Rail-") + rails[1], "Voltage", step.gate), yes);
        }
        ASSERT_TRUE(seen({{"SCR-1-lPin", step.across}, {"Triac-1-lPin", step.across}}))
            << "anode " << step.anode << " V, gate " << step.gate << " V";
    }
    EXPECT_TRUE(stays({{"SCR-1-lPin", off}, {"Triac-1-lPin", off}}));
}

}  // namespace
