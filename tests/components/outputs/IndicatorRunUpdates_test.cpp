// Host updates of the lamp, RGB LED, audio output, LED bar, LED matrix and
// seven-segment display while a run goes on with its own timer thread and
// step tasks, and a reader that copies the status rings the way the result
// pump does. Built with ThreadSanitizer, this is where a setting shared
// between the host thread and the step without an atomic or a hand-over
// would show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "RingPump.h"
#include "components/common/PartCircuit.h"
#include "components/common/ThreadedRun.h"
#include "components/outputs/LedBar.h"
#include "components/outputs/LedMatrix.h"
#include "components/outputs/SevenSegment.h"

namespace {

using namespace part_test;

// Each part fed from a rail of its own through 220 Ω and grounded.
std::string fed(const std::string& n, const std::string& in, const std::string& out)
{
    return item("Rail", "Rail-" + n, {{"Voltage", "5"}}) + item("Resistor", "R-" + n, {{"Resistance", "220"}})
           + item("Ground", "Ground-" + n) + wire("Rail-" + n + "-outnod", "R-" + n + "-lPin")
           + wire("R-" + n + "-rPin", in) + wire(out, "Ground-" + n + "-Gnd");
}

std::string indicators()
{
    return item("Lamp", "Lamp-1") + fed("1", "Lamp-1-lPin", "Lamp-1-rPin") + item("LedRgb", "LedRgb-1")
           + fed("2", "LedRgb-1-Pin0", "LedRgb-1-Pin3") + item("AudioOut", "AudioOut-1")
           + fed("3", "AudioOut-1-lPin", "AudioOut-1-rPin") + item("LedBar", "LedBar-1", {{"Size", "2"}})
           + fed("4", "LedBar-1-led0-pinP", "LedBar-1-led0-pinN")
           + item("LedMatrix", "LedMatrix-1", {{"Rows", "2"}, {"Cols", "2"}})
           + fed("5", "LedMatrix-1-pinRow0", "LedMatrix-1-pinCol1") + item("Seven Segment", "Seven Segment-1")
           + fed("6", "Seven Segment-1-pin_b", "Seven Segment-1-pin_commona");
}

TEST(IndicatorRunUpdates, HostUpdatesDuringARunWithAPumpReadingTheRings)
{
    ThreadedRun run(indicators());
    Simulator* sim = run.sim();
    RingPump pump(sim);
    const char* colours[] = {"Red", "Green", "Blue", "Yellow"};
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(1 + i % 4);
        const std::string colour = colours[i % 4];
        EXPECT_TRUE(run.set("Lamp-1", "MaxCurrent", "0.0" + n));
        EXPECT_TRUE(run.set("LedRgb-1", "Threshold_R", "1." + n));
        EXPECT_TRUE(run.set("LedRgb-1", "MaxCurrent_G", "0.0" + n));
        EXPECT_TRUE(run.set("AudioOut-1", "Buzzer", i % 2 ? "true" : "false"));
        EXPECT_TRUE(run.set("LedBar-1", "Color", colour));
        EXPECT_TRUE(run.set("LedBar-1", "Threshold", "1." + n));
        EXPECT_TRUE(run.set("LedMatrix-1", "MaxCurrent", "0.0" + n));
        EXPECT_TRUE(run.set("LedMatrix-1", "Color", colour));
        EXPECT_TRUE(run.set("Seven Segment-1", "Threshold", "2." + n));
        EXPECT_TRUE(run.set("Seven Segment-1", "Color", colour));
        if (i % 20 == 0) {
            EXPECT_TRUE(run.set("Lamp-1", "Resistance", n));
            EXPECT_TRUE(run.set("LedRgb-1", "Resistance_B", n));
            EXPECT_TRUE(run.set("AudioOut-1", "Impedance", n));
            EXPECT_TRUE(run.set("LedBar-1", "Resistance", n));
            EXPECT_TRUE(run.set("LedMatrix-1", "Resistance", n));
            EXPECT_TRUE(run.set("Seven Segment-1", "Resistance", n));
        }
        std::this_thread::yield();
    }

    run.settle();

    // A size change stops the run while the reader goes on.
    EXPECT_TRUE(run.set("LedMatrix-1", "Rows", "3"));
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    EXPECT_GT(pump.stop(), 0u);

    // The last values set are the ones kept (i = 99).
    EXPECT_EQ(run.get<LedBar>("LedBar-1")->getPropStr("Color"), "Yellow");
    EXPECT_DOUBLE_EQ(run.get<LedBar>("LedBar-1")->getLed(1)->getThreshold(), 1.4);
    EXPECT_DOUBLE_EQ(run.get<SevenSegment>("Seven Segment-1")->getThreshold(), 2.4);
    EXPECT_DOUBLE_EQ(run.get<LedMatrix>("LedMatrix-1")->getMaxCurrent(), 0.04);
}

}  // namespace
