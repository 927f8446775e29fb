// Wave generators in real-time runs as the host sees them: the levels that
// probes and wire meters on their 1 kOhm loads record against each wave's
// formula, the edges of the stepped waves, and host updates during the run.
//
// Runs use a 1 ms reactive step at a high speed setting; frames are awaited
// with generous time-outs and never timed.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;

constexpr std::uint64_t kStep = kMillisecondWindow;
constexpr double kPi = 3.14159265358979323846;

// A 1 kOhm load from the pin to ground, through the wire meter `wire` when
// one is named.
std::string load(const std::string& pin, const std::string& wire = "")
{
    std::string text = circuit_item("Resistor", "R-" + pin, "Resistance=\"1000\"") + circuit_item("Ground", "G-" + pin)
                       + circuit_wire("C1-" + pin, "R-" + pin + "-rPin", "G-" + pin + "-Gnd");
    if (wire.empty())
        return text + circuit_wire("C2-" + pin, pin, "R-" + pin + "-lPin");
    return text + circuit_item("Wire", wire) + circuit_wire("C2-" + pin, pin, wire + "-lPin")
           + circuit_wire("C3-" + pin, wire + "-rPin", "R-" + pin + "-lPin");
}

// A generator with its output pin loaded and probed (record "<id>-outnod").
std::string generator(const std::string& id, const std::string& attributes)
{
    return circuit_item("WaveGen", id, attributes) + load(id + "-outnod")
           + circuit_item("Probe", id, "voltMes=\"outnod\"");
}

// The fraction of a 1 Hz period after a phase offset, at the last reactive
// step at or before `time` (ps): the continuous waves change only there,
// while the stepped ones add samples in between.
double fraction(std::uint64_t time, double offset = 0)
{
    const std::uint64_t step = 1 + (time - 1) / kStep * kStep;
    return std::fmod(static_cast<double>(step) - offset, 1e12) / 1e12;
}

double sine(double x)
{
    return 0.5 + 0.5 * std::sin(2 * kPi * x);
}

class WaveGenRun : public tarnek_test::ProbeRunTest
{
protected:
    // Every sample of the record from `from` on (the start's own sample,
    // before the first step, left out) against the expected value.
    void expectFollows(const std::string& record, const std::function<double(std::uint64_t)>& expected,
                       std::uint64_t from = 2, double tolerance = 1e-6)
    {
        int checked = 0;
        for (const Sample& s : samples[record]) {
            if (s.time < from)
                continue;
            ASSERT_NEAR(s.value, expected(s.time), tolerance) << record << " at " << s.time << " ps";
            ++checked;
        }
        EXPECT_GT(checked, 10) << record;
    }
};

TEST_F(WaveGenRun, GeneratorsStreamTheirFormulasAndEdges)
{
    const std::string on = "Always_On=\"true\" Semi_Ampli=\"2.5\" ";
    const std::string circuit =
        circuit_header(kStep, kFastSpeed) + generator("WaveGen-1", on + "Freq=\"1 Hz\"")
        + generator("WaveGen-2", on + "Freq=\"1 Hz\" Wave_Type=\"Saw\"")
        + generator("WaveGen-3", on + "Freq=\"1 Hz\" Wave_Type=\"Triangle\" Duty=\"25\"")
        + generator("WaveGen-4", on + "Freq=\"1 Hz\" Phase=\"90\"")
        + generator("WaveGen-5", "Always_On=\"true\" Freq=\"1 Hz\" Bipolar=\"true\" Mid_Volt=\"1\" Semi_Ampli=\"2\"")
        + load("WaveGen-5-gndnod") + circuit_item("Probe", "WaveGen-5", "voltMes=\"gndnod\"")
        + circuit_item("WaveGen", "WaveGen-6", on + "Freq=\"1 Hz\" Bipolar=\"true\" Floating=\"true\"")
        + load("WaveGen-6-outnod", "Wire-1") + load("WaveGen-6-gndnod", "Wire-2") + circuit_item("Ammeter", "Ammeter-1")
        + generator("WaveGen-7", on + "Freq=\"1 Hz\" Wave_Type=\"Triangle\" Duty=\"-5\"")
        + generator("WaveGen-8", on + "Freq=\"10 Hz\" Wave_Type=\"Square\" Duty=\"25\" Volt_Base=\"1\"")
        + generator("WaveGen-9", on + "Freq=\"10 Hz\" Wave_Type=\"Square\" Duty=\"25\" Volt_Base=\"abc\"")
        + generator("WaveGen-10", on + "Freq=\"1 Hz\" Wave_Type=\"Random\"");
    for (const char* record : {"WaveGen-1-outnod", "WaveGen-2-outnod", "WaveGen-3-outnod", "WaveGen-4-outnod",
                               "WaveGen-5-outnod", "WaveGen-5-gndnod", "Wire-1", "Wire-2", "WaveGen-7-outnod",
                               "WaveGen-8-outnod", "WaveGen-9-outnod", "WaveGen-10-outnod"})
        samples[record];
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(1 + 1100 * kStep);
    // No change comes from a refused amplitude.
    update("WaveGen-1", "Semi_Ampli", "nan", false);
    collectUntil(1 + 1600 * kStep);

    expectFollows("WaveGen-1-outnod", [](std::uint64_t t) { return 5 * sine(fraction(t)); });
    expectFollows("WaveGen-2-outnod", [](std::uint64_t t) { return 5 * fraction(t); });
    expectFollows("WaveGen-3-outnod", [](std::uint64_t t) {
        const double x = fraction(t);
        return 5 * (x < 0.25 ? x / 0.25 : 1 - (x - 0.25) / 0.75);
    });
    expectFollows("WaveGen-4-outnod", [](std::uint64_t t) { return 5 * sine(fraction(t, 2.5e11)); });
    expectFollows("WaveGen-5-outnod", [](std::uint64_t t) { return 1 + (sine(fraction(t)) - 0.5) * 4; });
    expectFollows("WaveGen-5-gndnod", [](std::uint64_t t) { return -1 - (sine(fraction(t)) - 0.5) * 4; });
    expectFollows("WaveGen-7-outnod", [](std::uint64_t t) { return 5 * (1 - fraction(t)); });

    // Floating: v = (g - 0.5) 5 V across the pair, half of it over each
    // load. The pair's 1e9 S against the loads' 1e-3 S leaves the common
    // mode to the solver's rounding (some 1e-4 V: 1e-7 A).
    const auto half = [](std::uint64_t t) { return (sine(fraction(t)) - 0.5) * 5 / 2 / 1000; };
    expectFollows("Wire-1", half, 2, 5e-7);
    expectFollows(
        "Wire-2", [&](std::uint64_t t) { return -half(t); }, 2, 5e-7);

    // Square, 10 Hz, duty 25, middle 1 V: 0 V until its first event at
    // 7.5e10 ps, then 6 V for the last quarter of each period and 1 V for
    // the rest, edges at their exact picosecond.
    const auto square = [](double low) {
        return [low](std::uint64_t t) {
            if (t < 1 + 75000000000)
                return 0.0;
            return std::fmod(static_cast<double>(t - 1), 1e11) >= 7.5e10 ? low + 5 : low;
        };
    };
    expectFollows("WaveGen-8-outnod", square(1), 0);
    expectFollows("WaveGen-9-outnod", square(0), 0);
    EXPECT_NE(engine->readLog().find("Error: WaveGen-9 Volt_Base: \"abc\" is not a finite number"), std::string::npos);
    int edges = 0;
    const Samples& eight = samples["WaveGen-8-outnod"];
    for (std::size_t i = 1; i < eight.size(); ++i)
        edges += std::abs(eight[i].value - eight[i - 1].value) > 2;
    EXPECT_GE(edges, 25);

    // Random, 1 Hz: a new level only every third of the period, within 0 to
    // 5 V.
    int changes = 0;
    const Samples& random = samples["WaveGen-10-outnod"];
    for (std::size_t i = 1; i < random.size(); ++i) {
        ASSERT_GE(random[i].value, -1e-6);
        ASSERT_LE(random[i].value, 5 + 1e-6);
        if (random[i].value != random[i - 1].value) {
            ++changes;
            EXPECT_EQ((random[i].time - 1) % 333333333333, 0u) << random[i].time;
        }
    }
    EXPECT_GE(changes, 3);
}

TEST_F(WaveGenRun, AWaveTypeChangePausesTheRunAndFloatingStopsIt)
{
    const std::string on = "Always_On=\"true\" Semi_Ampli=\"2.5\" Freq=\"1 Hz\" ";
    samples["WaveGen-2-outnod"];
    ASSERT_TRUE(host->send(start_message(circuit_header(kStep, kFastSpeed) + generator("WaveGen-1", on)
                                         + generator("WaveGen-2", on + "Wave_Type=\"Saw\""))));
    collectUntil(1 + 100 * kStep);

    update("WaveGen-1", "Wave_Type", "Square");
    ASSERT_TRUE(host->drainUntilQuiet());
    EXPECT_TRUE(host->quietFor(std::chrono::milliseconds(300)));
    const std::uint64_t paused = samples["WaveGen-2-outnod"].back().time;

    ASSERT_TRUE(host->send(control_message("Resume_Tavrolin")));
    samples["WaveGen-2-outnod"].clear();
    collectUntil(paused + 300 * kStep);
    expectFollows("WaveGen-2-outnod", [](std::uint64_t t) { return 5 * fraction(t); });

    update("WaveGen-2", "Floating", "true");
    ASSERT_TRUE(host->drainUntilQuiet());
    EXPECT_TRUE(host->quietFor(std::chrono::milliseconds(300)));
    // Stopped, not paused: a resume brings nothing back.
    ASSERT_TRUE(host->send(control_message("Resume_Tavrolin")));
    ASSERT_TRUE(host->caughtUp());
    EXPECT_TRUE(host->quietFor(std::chrono::milliseconds(500)));
}

}  // namespace
