// Flip-flops, the counter, the latch and the shift register in real-time
// runs as the host sees them, each clocked by a running 100 Hz clock in 1 ms
// step windows: probes on 10 kOhm loads record the outputs at every event
// time (edges are compared within 0.1 ms), and red LEDs through 220 ohm
// show "163" behind a high output.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LogicRun.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using logic_run::CircuitText;

constexpr std::uint64_t kMs = kMillisecondWindow;
constexpr std::uint64_t kTolerance = kMs / 10;
constexpr double kThreshold = 2.5;

// From the pin, 10 kOhm "Resistor-<n>" to ground, probed: record
// "Resistor-<n>-lPin".
void probed_load(CircuitText& c, const std::string& n, const std::string& pin)
{
    const std::string r = "Resistor-" + n;
    c.item("Resistor", r, "Resistance=\"10 k\"")
        .item("Ground", "Ground-" + n)
        .item("Probe", r, "voltMes=\"lPin\"")
        .wire(pin, r + "-lPin")
        .wire(r + "-rPin", "Ground-" + n + "-Gnd");
}

// A running clock "Clock-<n>" whose output reaches the pins through the
// junction "Node-<n>", probed: record "Clock-<n>-outnod".
void clock_to(CircuitText& c, const std::string& n, const std::string& freq, const std::vector<std::string>& pins)
{
    const std::string clock = "Clock-" + n;
    const std::string node = "Node-" + n;
    c.item("Clock", clock, "Running=\"true\" Freq=\"" + freq + "\"")
        .item("Probe", clock, "voltMes=\"outnod\"")
        .item("Node", node, "Num=\"" + std::to_string(pins.size() + 1) + "\"")
        .wire(clock + "-outnod", node + "-0");
    for (std::size_t k = 0; k < pins.size(); ++k)
        c.wire(node + "-" + std::to_string(k + 1), pins[k]);
}

struct Edge
{
    std::uint64_t time;
    bool high;  // the level after it
};

// The times at which the samples cross the threshold.
std::vector<Edge> edges_of(const Samples& samples)
{
    std::vector<Edge> edges;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool before = samples[i - 1].value > kThreshold;
        const bool after = samples[i].value > kThreshold;
        if (before != after)
            edges.push_back({samples[i].time, after});
    }
    return edges;
}

std::vector<std::uint64_t> times_of(const std::vector<Edge>& edges, bool high)
{
    std::vector<std::uint64_t> times;
    for (const Edge& e : edges) {
        if (e.high == high)
            times.push_back(e.time);
    }
    return times;
}

// The level of the newest sample at or before `t`.
bool level_at(const Samples& samples, std::uint64_t t)
{
    bool high = false;
    for (const Sample& s : samples) {
        if (s.time > t)
            break;
        high = s.value > kThreshold;
    }
    return high;
}

bool near_any(const std::vector<Edge>& edges, std::uint64_t t, std::uint64_t tolerance = kTolerance)
{
    for (const Edge& e : edges) {
        if (e.time + tolerance >= t && e.time <= t + tolerance)
            return true;
    }
    return false;
}

std::uint64_t diff(std::uint64_t a, std::uint64_t b)
{
    return a > b ? a - b : b - a;
}

// Q high for `high` and then low until the next rise, every rise from
// `from` on (at least `count` of them), each within 0.1 ms.
void expect_pulses(const Samples& q, std::uint64_t from, std::uint64_t high, std::uint64_t period, std::size_t count)
{
    std::vector<Edge> edges;
    for (const Edge& e : edges_of(q)) {
        if (e.time >= from)
            edges.push_back(e);
    }
    if (!edges.empty() && !edges.front().high)
        edges.erase(edges.begin());
    std::size_t rises = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        ASSERT_TRUE(edges[i].high && !edges[i + 1].high);
        EXPECT_LE(diff(edges[i + 1].time - edges[i].time, high), kTolerance) << "high from " << edges[i].time;
        if (i + 2 < edges.size()) {
            EXPECT_LE(diff(edges[i + 2].time - edges[i].time, period), kTolerance) << "period from " << edges[i].time;
        }
        ++rises;
    }
    EXPECT_GE(rises, count);
}

using LogicSequentialProbes = ProbeRunTest;

// One run: the counter ("Max_Value" 3, then 1), a T flip-flop with T high,
// a D flip-flop whose D is a 25 Hz clock (its edges fall on the 100 Hz
// clock's falling edges, halfway between rising ones) and a one-channel
// latch enabled by the 100 Hz clock whose D is a clock of 12 ms period.
TEST_F(LogicSequentialProbes, CounterFlipFlopsAndLatchFollowTheClock)
{
    CircuitText c(kMs, kFastSpeed);
    c.item("Counter", "Counter-1", "Max_Value=\"3\" Reset_Inverted=\"false\"");
    c.item("FlipFlopT", "FlipFlopT-1", "Reset_Inverted=\"false\"");
    c.railOn("FlipFlopT-1-in0", "5");
    c.item("FlipFlopD", "FlipFlopD-1");
    c.railOn("FlipFlopD-1-in1", "5");
    c.railOn("FlipFlopD-1-in2", "5");
    c.item("LatchD", "LatchD-1", "Channels=\"1\"");
    clock_to(c, "1", "100 Hz", {"Counter-1-in0", "FlipFlopT-1-in3", "FlipFlopD-1-in3", "LatchD-1-Pin_clock"});
    clock_to(c, "2", "25 Hz", {"FlipFlopD-1-in0"});
    clock_to(c, "3", "83.3333333333 Hz", {"LatchD-1-in0"});
    probed_load(c, "count", "Counter-1-out0");
    probed_load(c, "t", "FlipFlopT-1-out0");
    probed_load(c, "d", "FlipFlopD-1-out0");
    probed_load(c, "latch", "LatchD-1-out0");
    const std::string clock = "Clock-1-outnod", counter = "Resistor-count-lPin", t = "Resistor-t-lPin",
                      d = "Resistor-d-lPin", latch = "Resistor-latch-lPin";
    for (const std::string& record :
         {clock, std::string("Clock-2-outnod"), std::string("Clock-3-outnod"), counter, t, d, latch})
        samples[record];
    ASSERT_TRUE(host->send(start_message(c.text())));
    collectUntil(300 * kMs);

    const std::vector<Edge> clockEdges = edges_of(samples[clock]);
    const std::vector<std::uint64_t> rising = times_of(clockEdges, true);
    ASSERT_GE(rising.size(), 25u);
    EXPECT_LE(diff(rising[1] - rising[0], 10 * kMs), kTolerance);

    // Counter: count 0 at the start, Q high from the third rising edge for
    // one clock period in every four.
    const std::vector<std::uint64_t> counterRises = times_of(edges_of(samples[counter]), true);
    ASSERT_FALSE(counterRises.empty());
    EXPECT_LE(diff(counterRises[0], rising[2]), kTolerance);
    expect_pulses(samples[counter], 0, 10 * kMs, 40 * kMs, 6);

    // T: Q changes at every rising edge, and only there.
    const std::vector<Edge> tEdges = edges_of(samples[t]);
    for (std::uint64_t r : rising) {
        if (r + kMs <= now(t)) {
            EXPECT_NE(level_at(samples[t], r - kMs), level_at(samples[t], r + kMs)) << "edge at " << r;
        }
    }
    for (const Edge& e : tEdges)
        EXPECT_TRUE(near_any(clockEdges, e.time) && level_at(samples[clock], e.time + kMs)) << e.time;

    // D: Q changes only at rising edges, where it takes the level of D.
    const std::vector<Edge> dEdges = edges_of(samples[d]);
    EXPECT_GE(dEdges.size(), 5u);
    for (const Edge& e : dEdges)
        EXPECT_TRUE(near_any(clockEdges, e.time) && level_at(samples[clock], e.time + kMs)) << e.time;
    for (std::uint64_t r : rising) {
        if (r + kMs <= now(d)) {
            EXPECT_EQ(level_at(samples[d], r + kMs), level_at(samples["Clock-2-outnod"], r)) << "edge at " << r;
        }
    }

    // Latch: Q follows D while the enable is high and holds the level D had
    // when it fell. Instants within 0.1 ms of an edge of either are left out.
    const Samples& en = samples[clock];
    const Samples& data = samples["Clock-3-outnod"];
    const std::vector<Edge> dataEdges = edges_of(data);
    const std::vector<std::uint64_t> falling = times_of(clockEdges, false);
    int following = 0, holding = 0;
    for (const Sample& s : samples[latch]) {
        if (near_any(clockEdges, s.time) || near_any(dataEdges, s.time))
            continue;
        const bool q = s.value > kThreshold;
        if (level_at(en, s.time)) {
            EXPECT_EQ(q, level_at(data, s.time)) << "enabled at " << s.time;
            ++following;
            continue;
        }
        std::uint64_t fell = 0;
        for (std::uint64_t f : falling) {
            if (f < s.time)
                fell = f;
        }
        if (fell == 0 || near_any(dataEdges, fell))
            continue;
        EXPECT_EQ(q, level_at(data, fell - kTolerance)) << "held at " << s.time;
        if (q != level_at(data, s.time))
            ++holding;
    }
    EXPECT_GT(following, 0);
    EXPECT_GT(holding, 0) << "no data change while the latch was disabled";

    // A top value of 1: Q high every other clock period. The latch refuses
    // a channel count beyond its output word while the run goes on.
    update("Counter-1", "Max_Value", "1");
    update("LatchD-1", "Channels", "100000", false);
    const std::uint64_t changed = now(counter);
    collectUntil(changed + 150 * kMs);
    expect_pulses(samples[counter], changed + 30 * kMs, 10 * kMs, 20 * kMs, 4);
    EXPECT_TRUE(logHas("LatchD-1 Channels: \"100000\""));
}

class LogicSequentialLeds : public logic_run::LogicRun
{
};

// A D flip-flop with set and reset open: both read active once its clock
// has changed, so Q and !Q are both lit. Without a clock nothing calls it
// after the start: the random start state, exactly one of them lit, stays
// for the whole run. A shift register with data high fills with ones, with
// data low empties again.
TEST_F(LogicSequentialLeds, OpenSetAndResetAndTheShiftRegister)
{
    CircuitText c(kMs, kFastSpeed);
    for (const char* n : {"1", "2"}) {
        const std::string ff = std::string("FlipFlopD-") + n;
        c.item("FlipFlopD", ff);
        c.led(ff + "-out0", std::string("Led-q") + n).led(ff + "-out1", std::string("Led-nq") + n);
    }
    c.item("ShiftReg", "ShiftReg-1");
    const std::string data = c.railOn("ShiftReg-1-in0", "5");
    c.railOn("ShiftReg-1-in2", "5");
    const logic_run::LedStates full = logic_run::leds_on(c, "ShiftReg-1", "s", 8, 0xFF);
    const logic_run::LedStates empty = logic_run::led_states("s", 8, 0);
    clock_to(c, "1", "100 Hz", {"FlipFlopD-1-in3", "ShiftReg-1-in1"});
    start(c);

    logic_run::LedStates wanted = full;
    wanted["Led-q1"] = "163";
    wanted["Led-nq1"] = "163";
    ASSERT_TRUE(ledsShow(wanted));

    // The unclocked one, frame after frame: one lit, always the same.
    std::string lit;
    for (int frames = 0, read = 0; frames < 40; ++read) {
        ASSERT_LT(read, 500) << "neither LED lit";
        std::optional<nlohmann::json> f = host->frame();
        ASSERT_TRUE(f);
        for (const char* led : {"Led-q2", "Led-nq2"}) {
            if (f->contains(led))
                seen[led] = f->at(led).at(1).get<std::string>();
        }
        const bool q = seen["Led-q2"] == "163", nq = seen["Led-nq2"] == "163";
        ASSERT_FALSE(q && nq);
        if (!q && !nq) {
            ASSERT_TRUE(lit.empty()) << lit << " went dark";
            continue;
        }
        const std::string now = q ? "Led-q2" : "Led-nq2";
        if (lit.empty())
            lit = now;
        ASSERT_EQ(now, lit);
        ++frames;
    }

    ASSERT_EQ(update(data, "Voltage", "0"), true);
    EXPECT_TRUE(ledsShow(empty));
}

}  // namespace
