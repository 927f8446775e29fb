// Clocks in real-time runs as the host sees them: the edges that probes on
// their 1 kOhm loads record (a sample at every event time, so every edge
// shows at its exact picosecond), and host updates during the run.
//
// Runs use 1 ms step windows at a high speed setting; frames are awaited
// with generous time-outs and never timed.

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using nlohmann::json;

constexpr std::uint64_t kWindow = kMillisecondWindow;
constexpr double kHigh = 5.0;

// A clock "Clock-<n>" with the attributes, a 1 kOhm load to ground and a
// probe on its pin (record "Clock-<n>-outnod").
std::string loaded_clock(const std::string& n, const std::string& attributes)
{
    const std::string id = "Clock-" + n;
    return circuit_item("Clock", id, attributes) + circuit_item("Resistor", "Resistor-" + n, "Resistance=\"1000\"")
           + circuit_item("Ground", "Ground-" + n) + circuit_item("Probe", id, "voltMes=\"outnod\"")
           + circuit_wire("Connector-" + n + "a", id + "-outnod", "Resistor-" + n + "-lPin")
           + circuit_wire("Connector-" + n + "b", "Resistor-" + n + "-rPin", "Ground-" + n + "-Gnd");
}

// The edges of a running clock of `hertz` restarted at `start`, up to
// `until`: the first after half the integer period, each further one half
// the integer period on plus the whole picoseconds of the carry.
std::vector<std::uint64_t> clock_edges(double hertz, std::uint64_t start, std::uint64_t until)
{
    const double real = 1e12 / hertz;
    const auto period = static_cast<std::uint64_t>(real);
    std::vector<std::uint64_t> times;
    double carry = 0;
    for (std::uint64_t t = start + period / 2; t <= until;) {
        times.push_back(t);
        const double d = real - static_cast<double>(period) + carry;
        const auto whole = static_cast<std::uint64_t>(d);
        carry = d - static_cast<double>(whole);
        t += period / 2 + whole;
    }
    return times;
}

bool is_high(const Sample& s)
{
    return s.value > kHigh / 2;
}

// Every sample from `from` on sits at the level the edges give (low before
// the first, then high and low in turns), and every edge from `from` up to
// the last sample has a sample at its exact time.
void expect_square(const Samples& samples, const std::vector<std::uint64_t>& edges, std::uint64_t from = 0)
{
    ASSERT_FALSE(samples.empty());
    std::set<std::uint64_t> times;
    std::size_t passed = 0;
    for (const Sample& s : samples) {
        if (s.time < from)
            continue;
        times.insert(s.time);
        while (passed < edges.size() && edges[passed] <= s.time)
            ++passed;
        ASSERT_NEAR(s.value, passed % 2 ? kHigh : 0.0, 1e-6) << "at " << s.time << " ps";
    }
    EXPECT_GT(passed, 0u);
    for (std::uint64_t edge : edges) {
        if (edge >= from && edge <= samples.back().time) {
            EXPECT_EQ(times.count(edge), 1u) << "no sample at the edge " << edge;
        }
    }
}

using ClockRun = tarnek_test::ProbeRunTest;

// 10 Hz: low until 1 + 5e10 ps, then high and low in turns, each edge at
// 1 + k 5e10 ps. 3 kHz: the carry rule (1e12 / 3000 = 333333333.33 ps). A
// clock that is always on runs without "Running"; one with neither stays
// low.
TEST_F(ClockRun, EdgesFallExactlyWhereThePeriodAndTheCarryPutThem)
{
    const std::string circuit =
        circuit_header(kWindow, kFastSpeed) + loaded_clock("1", "Running=\"true\" Freq=\"10 Hz\"")
        + loaded_clock("2", "Running=\"true\" Freq=\"3 kHz\"") + loaded_clock("3", "Always_On=\"true\" Freq=\"5 Hz\"")
        + loaded_clock("4", "Freq=\"10 Hz\"");
    for (const char* n : {"1", "2", "3", "4"})
        samples["Clock-" + std::string(n) + "-outnod"];
    ASSERT_TRUE(host->send(start_message(circuit)));
    const std::uint64_t until = 1 + 400 * kWindow;
    collectUntil(until);

    const Samples& ten = samples["Clock-1-outnod"];
    ASSERT_EQ(ten.front().time, 1u);
    std::vector<std::uint64_t> tenEdges;
    for (std::uint64_t k = 1; 1 + k * 50000000000 <= ten.back().time; ++k)
        tenEdges.push_back(1 + k * 50000000000);
    expect_square(ten, tenEdges);
    EXPECT_EQ(clock_edges(10, 1, ten.back().time), tenEdges);

    const std::vector<std::uint64_t> threeK = clock_edges(3000, 1, now("Clock-2-outnod"));
    ASSERT_GE(threeK.size(), 2400u);
    expect_square(samples["Clock-2-outnod"], threeK);
    expect_square(samples["Clock-3-outnod"], clock_edges(5, 1, now("Clock-3-outnod")));
    for (const Sample& s : samples["Clock-4-outnod"])
        ASSERT_NEAR(s.value, 0.0, 1e-6) << "at " << s.time;
}

// Whether every sample after `start` sits at the level the edges give
// (the sample at `start` itself may still show the level before), and the
// samples reach the fourth edge.
bool fits(const Samples& samples, const std::vector<std::uint64_t>& edges, std::uint64_t start)
{
    std::size_t passed = 0;
    for (const Sample& s : samples) {
        if (s.time <= start)
            continue;
        while (passed < edges.size() && edges[passed] <= s.time)
            ++passed;
        if (std::abs(s.value - (passed % 2 ? kHigh : 0.0)) > 1e-6)
            return false;
    }
    return passed >= 4;
}

// After a change the next window drives the pin low and the first edge
// follows half the new period later. The old period may still show an edge
// or two before that window, so the restart is the first window start, half
// a period before a rising edge, from which on every sample fits the new
// clock. Returns it (0 when there is none).
std::uint64_t expect_restart(const Samples& samples, std::uint64_t from, double hertz)
{
    const std::uint64_t half = static_cast<std::uint64_t>(1e12 / hertz) / 2;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool rising = !is_high(samples[i - 1]) && is_high(samples[i]);
        if (!rising || samples[i].time < from + half)
            continue;
        const std::uint64_t start = samples[i].time - half;
        const std::vector<std::uint64_t> edges = clock_edges(hertz, start, samples.back().time);
        if ((start - 1) % kWindow != 0 || !fits(samples, edges, start))
            continue;
        expect_square(samples, edges, start + 1);
        return start;
    }
    ADD_FAILURE() << "no restart at " << hertz << " Hz after " << from;
    return 0;
}

TEST_F(ClockRun, HostUpdatesRestartStopAndKeepTheClock)
{
    const std::string record = "Clock-1-outnod";
    samples[record];
    ASSERT_TRUE(host->send(
        start_message(circuit_header(kWindow, kFastSpeed) + loaded_clock("1", "Running=\"true\" Freq=\"10 Hz\""))));
    collectUntil(1 + 120 * kWindow);

    update("Clock-1", "Freq", "20 Hz");
    std::uint64_t from = now(record);
    collectUntil(from + 250 * kWindow);
    expect_restart(samples[record], from, 20);

    update("Clock-1", "Running", "false");
    from = now(record);
    collectUntil(from + 200 * kWindow);
    // Low from the next window on: no edge after the first 100 windows.
    for (const Sample& s : samples[record]) {
        if (s.time >= from + 100 * kWindow) {
            ASSERT_NEAR(s.value, 0.0, 1e-6) << "at " << s.time;
        }
    }

    update("Clock-1", "Freq", "0");
    update("Clock-1", "Freq", "-5");
    update("Clock-1", "Running", "true");
    from = now(record);
    collectUntil(from + 200 * kWindow);
    for (const Sample& s : samples[record]) {
        if (s.time >= from) {
            ASSERT_NEAR(s.value, 0.0, 1e-6) << "at " << s.time;
        }
    }

    update("Clock-1", "Freq", "10 Hz");
    update("Clock-1", "Running", "true");
    from = now(record);
    collectUntil(from + 400 * kWindow);
    const std::uint64_t start = expect_restart(samples[record], from, 10);

    // Neither an "Out" through its property nor a refused frequency touches
    // the running clock: its edges go on where they were.
    update("Clock-1", "Out", "false");
    update("Clock-1", "Freq", "nan", false);
    collectUntil(now(record) + 300 * kWindow);
    expect_square(samples[record], clock_edges(10, start, now(record)), start + 1);
    EXPECT_NE(engine->readLog().find("Clock-1 Freq: \"nan\" is not a finite number"), std::string::npos);
}

// At 1e12 Hz every edge waits the 1 ps floor: the run crawls, one event per
// picosecond, yet it answers updates, stops, and the next circuit runs.
TEST_F(ClockRun, ATerahertzClockStillAnswersAndStops)
{
    const std::string circuit =
        circuit_header(kWindow, kFastSpeed) + circuit_item("Clock", "Clock-1", "Running=\"true\" Freq=\"10 Hz\"")
        + circuit_item("Wire", "Wire-1") + circuit_item("Ammeter", "Ammeter-1") + circuit_item("Resistor", "Resistor-1")
        + circuit_item("Ground", "Ground-1") + circuit_wire("Connector-1", "Clock-1-outnod", "Wire-1-lPin")
        + circuit_wire("Connector-2", "Wire-1-rPin", "Resistor-1-lPin")
        + circuit_wire("Connector-3", "Resistor-1-rPin", "Ground-1-Gnd");
    ASSERT_TRUE(host->send(start_message(circuit)));
    ASSERT_TRUE(host->frameWhere([](const json& f) { return f.contains("Wire-1"); }));

    update("Clock-1", "Freq", "1e12");
    ASSERT_TRUE(host->frameWhere([](const json& f) { return f.contains("Wire-1"); }));
    update("Clock-1", "Voltage", "3");
    ASSERT_TRUE(host->send(control_message("Stop_Tavrolin")));
    EXPECT_TRUE(host->drainUntilQuiet());

    const std::string rail = circuit_header(kWindow) + circuit_item("Rail", "Rail-2", "Voltage=\"5\"")
                             + circuit_item("Resistor", "Resistor-2", "Resistance=\"1000\"")
                             + circuit_item("Ground", "Ground-2")
                             + circuit_item("Probe", "Resistor-2", "voltMes=\"lPin\"")
                             + circuit_wire("Connector-4", "Rail-2-outnod", "Resistor-2-lPin")
                             + circuit_wire("Connector-5", "Resistor-2-rPin", "Ground-2-Gnd");
    ASSERT_TRUE(host->send(start_message(rail)));
    const std::optional<json> f = host->frameWhere([](const json& f) { return f.contains("Resistor-2-lPin"); });
    ASSERT_TRUE(f) << engine->readLog();
    EXPECT_NEAR(f->at("Resistor-2-lPin").at(0).at(1).get<double>(), 5.0, 1e-6);
}

}  // namespace
