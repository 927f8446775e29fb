// Host updates while a run goes on with its own timer thread and step tasks,
// and a reader that copies the rings the way the result pump does. Built
// with ThreadSanitizer, this is where a value shared between the host
// thread and the step without an atomic or a hand-over would show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "RingPump.h"
#include "components/common/PartCircuit.h"
#include "components/common/ThreadedRun.h"
#include "components/outputs/Ammeter.h"
#include "components/outputs/Probe.h"
#include "components/passive/Battery.h"
#include "components/passive/FixedVolt.h"
#include "components/passive/Rail.h"
#include "components/passive/Resistor.h"

namespace {

using namespace part_test;

std::string busy_circuit()
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Wire", "Wire-1") + item("Resistor", "Resistor-1")
           + item("Ground", "Ground-1") + item("Battery", "Battery-1") + item("Resistor", "Resistor-2")
           + item("Ground", "Ground-2") + item("Fixed Voltage", "Fixed-1") + item("Resistor", "Resistor-3")
           + item("Ground", "Ground-3") + item("Ammeter", "Ammeter-1")
           + item("Probe", "Resistor-1", {{"voltMes", "lPin"}}) + wire("Rail-1-outnod", "Wire-1-lPin")
           + wire("Wire-1-rPin", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd")
           + wire("Battery-1-lPin", "Resistor-2-lPin") + wire("Resistor-2-rPin", "Ground-2-Gnd")
           + wire("Battery-1-rPin", "Resistor-2-rPin") + wire("Fixed-1-outnod", "Resistor-3-lPin")
           + wire("Resistor-3-rPin", "Ground-3-Gnd");
}

TEST(RunUpdates, HostUpdatesDuringARunWithAPumpReadingTheRings)
{
    ThreadedRun run(busy_circuit());
    RingPump pump(run.sim());
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(1 + i % 7);
        EXPECT_TRUE(run.set("Resistor-1", "Resistance", n + "00"));
        EXPECT_TRUE(run.set("Battery-1", "Voltage", n));
        EXPECT_TRUE(run.set("Battery-1", "Resistance", "0.00" + n));
        EXPECT_TRUE(run.set("Fixed-1", "Voltage", n));
        EXPECT_TRUE(run.set("Fixed-1", "Out", i % 2 ? "true" : "false"));
        EXPECT_TRUE(run.set("Ammeter-1", "Speed", n));
        if (i % 20 == 0) {
            EXPECT_TRUE(run.set("Rail-1", "Voltage", n));
            EXPECT_TRUE(run.set("Resistor-1", "voltMes", "rPin" + n));
            EXPECT_TRUE(run.set("Ammeter-1", "Vcrit", std::to_string(1000 + i)));
        }
        std::this_thread::yield();
    }
    // The run went on throughout.
    run.settleAndStop();
    EXPECT_GT(pump.stop(), 0u);

    // The last values set are the ones kept (i = 199 and, for the rail, 180).
    EXPECT_DOUBLE_EQ(run.get<Resistor>("Resistor-1")->getRes(), 400.0);
    EXPECT_DOUBLE_EQ(run.get<Battery>("Battery-1")->getVoltage(), 4.0);
    EXPECT_DOUBLE_EQ(run.get<FixedVolt>("Fixed-1")->getVoltage(), 4.0);
    EXPECT_DOUBLE_EQ(run.get<Rail>("Rail-1")->getVoltage(), 6.0);
}

}  // namespace
