// Host updates of capacitors, inductors and LEDs while a run goes on with
// its own timer and step threads: every update is applied, the run keeps
// running, and (under ThreadSanitizer) no value is shared unsafely between
// the host thread and the step.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/Eventually.h"

#include "components/common/PartCircuit.h"
#include "components/outputs/Led.h"
#include "components/passive/Capacitor.h"
#include "components/passive/Inductor.h"

namespace {

using namespace part_test;
using namespace std::chrono_literals;

TEST(ReactiveLedRun, HostUpdatesDuringAThreadedRunAreAllApplied)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "100"}})
                  + item("Led", "Led-1") + item("Capacitor", "C-1") + item("elCapacitor", "C-2")
                  + item("Inductor", "L-1", {{"Inductance", "0.01"}}) + item("Resistor", "R-2")
                  + item("Ground", "Ground-1") + item("Ground", "Ground-2") + item("Node", "Node-1")
                  + wire("Rail-1-outnod", "Node-1-0") + wire("Node-1-1", "R-1-lPin") + wire("Node-1-2", "R-2-lPin")
                  + wire("R-1-rPin", "Led-1-lPin") + wire("Led-1-rPin", "Ground-1-Gnd") + wire("R-2-rPin", "L-1-lPin")
                  + wire("L-1-rPin", "C-1-lPin") + wire("C-1-rPin", "C-2-lPin") + wire("C-2-rPin", "Ground-2-Gnd"));
    Simulator* sim = c.sim();
    sim->setManualTicks(false);
    sim->setWallClock(nullptr);
    sim->startSim(false);
    ASSERT_TRUE(eventually([&] { return sim->simState() >= Simulator::kRunning; }));

    const char* colors[] = {"Red", "Green", "Blue", "Yellow"};
    // Eighty rounds of updates whose values grow with n, so the last round decides what is read
    // back: i = 79 gives n = 80, hence 80e-6 F, 80e-3 H, 80e-3 A and colors[79 % 4], which is
    // "Yellow".
    for (int i = 0; i < 80; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_TRUE(c.set("C-1", "Capacitance", n + "e-6"));
        EXPECT_TRUE(c.set("C-2", "Capacitance", n + "e-6"));
        EXPECT_TRUE(c.set("L-1", "Inductance", n + "e-3"));
        EXPECT_TRUE(c.set("Led-1", "Color", colors[i % 4]));
        EXPECT_TRUE(c.set("Led-1", "MaxCurrent", n + "e-3"));
        // Resistances change only on rounds 0, 8, ..., 72, so the last value written is n = 73,
        // which the checks at the end expect.
        if (i % 8 == 0) {
            EXPECT_TRUE(c.set("Led-1", "Resistance", n));
            EXPECT_TRUE(c.set("C-1", "Resistance", n));
            EXPECT_TRUE(c.set("L-1", "Resistance", n));
        }
        // The pause lets the step thread advance between rounds, so updates interleave with
        // running steps instead of all landing at once.
        std::this_thread::sleep_for(1ms);
    }
    // The run must move more than three reactive steps past the time seen after the last update,
    // which shows it kept stepping with all the new values in place.
    const std::uint64_t after = sim->getSimTime();
    EXPECT_TRUE(eventually([&] { return sim->getSimTime() > after + 3 * sim->getReactiveStep(); }));
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    // Stopping before the reads keeps them from racing with the step thread.
    sim->stopSim();

    EXPECT_DOUBLE_EQ(c.get<Capacitor>("C-1")->getCapacitance(), 80e-6);
    EXPECT_DOUBLE_EQ(c.get<Inductor>("L-1")->getInductance(), 80e-3);
    EXPECT_EQ(c.prop("Led-1", "Color"), "Yellow");
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Threshold"), 2.4);
    EXPECT_DOUBLE_EQ(c.value("Led-1", "MaxCurrent"), 80e-3);
    EXPECT_DOUBLE_EQ(c.value("Led-1", "Resistance"), 73);
    EXPECT_DOUBLE_EQ(c.value("C-1", "Resistance"), 73);
}

}  // namespace
