// Host updates of the lamp, RGB LED, audio output, LED bar, LED matrix and
// seven-segment display while a run goes on with its own timer thread and
// step tasks, and a reader that copies the status rings the way the result
// pump does. Built with ThreadSanitizer, this is where a setting shared
// between the host thread and the step without an atomic or a hand-over
// would show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include <gtest/gtest.h>

#include "common/Eventually.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/LedBar.h"
#include "components/outputs/LedMatrix.h"
#include "components/outputs/SevenSegment.h"
#include "kernel/SimSnapshot.h"

namespace {

using namespace std::chrono_literals;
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
    // No console capture: the Simulator's threads may write to the console
    // while the test thread does.
    auto circuit = std::make_unique<Circuit>(header() + indicators());
    Simulator* sim = circuit->getSimulator();
    sim->startSim(false);  // with its timer thread

    std::atomic<bool> reading{true};
    std::atomic<std::size_t> copied{0};
    std::thread reader([&] {
        std::unordered_map<std::uint64_t, std::uint64_t> cursors;
        while (reading) {
            {
                std::lock_guard<std::mutex> lock(sim->getOutputMutex());
                const SimSnapshot snapshot = sim->getSnapshot();
                for (ElementStatus* record : *snapshot.statuses)
                    copied += record->ring.readSince(cursors[record->serial]).size();
            }
            std::this_thread::sleep_for(1ms);
        }
    });

    const auto set = [&](const char* id, const char* property, const std::string& value) {
        return circuit->setAttribute({id, property, value}) == 1;
    };
    const char* colours[] = {"Red", "Green", "Blue", "Yellow"};
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(1 + i % 4);
        const std::string colour = colours[i % 4];
        EXPECT_TRUE(set("Lamp-1", "MaxCurrent", "0.0" + n));
        EXPECT_TRUE(set("LedRgb-1", "Threshold_R", "1." + n));
        EXPECT_TRUE(set("LedRgb-1", "MaxCurrent_G", "0.0" + n));
        EXPECT_TRUE(set("AudioOut-1", "Buzzer", i % 2 ? "true" : "false"));
        EXPECT_TRUE(set("LedBar-1", "Color", colour));
        EXPECT_TRUE(set("LedBar-1", "Threshold", "1." + n));
        EXPECT_TRUE(set("LedMatrix-1", "MaxCurrent", "0.0" + n));
        EXPECT_TRUE(set("LedMatrix-1", "Color", colour));
        EXPECT_TRUE(set("Seven Segment-1", "Threshold", "2." + n));
        EXPECT_TRUE(set("Seven Segment-1", "Color", colour));
        if (i % 20 == 0) {
            EXPECT_TRUE(set("Lamp-1", "Resistance", n));
            EXPECT_TRUE(set("LedRgb-1", "Resistance_B", n));
            EXPECT_TRUE(set("AudioOut-1", "Impedance", n));
            EXPECT_TRUE(set("LedBar-1", "Resistance", n));
            EXPECT_TRUE(set("LedMatrix-1", "Resistance", n));
            EXPECT_TRUE(set("Seven Segment-1", "Resistance", n));
        }
        std::this_thread::yield();
    }

    const std::uint64_t reached = sim->getSimTime();
    EXPECT_TRUE(eventually([&] { return sim->getSimTime() >= reached + 10 * sim->getReactiveStep(); }));
    EXPECT_EQ(sim->getErrorCode(), Simulator::kErrorNone);

    // A size change stops the run while the reader goes on.
    EXPECT_TRUE(set("LedMatrix-1", "Rows", "3"));
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
    reading = false;
    reader.join();
    EXPECT_GT(copied.load(), 0u);

    // The last values set are the ones kept (i = 99).
    EXPECT_EQ(circuit->getComponent("LedBar-1")->getPropStr("Color"), "Yellow");
    EXPECT_DOUBLE_EQ(static_cast<LedBar*>(circuit->getComponent("LedBar-1"))->getLed(1)->getThreshold(), 1.4);
    EXPECT_DOUBLE_EQ(static_cast<SevenSegment*>(circuit->getComponent("Seven Segment-1"))->getThreshold(), 2.4);
    EXPECT_DOUBLE_EQ(static_cast<LedMatrix*>(circuit->getComponent("LedMatrix-1"))->getMaxCurrent(), 0.04);
    circuit.reset();
}

}  // namespace
