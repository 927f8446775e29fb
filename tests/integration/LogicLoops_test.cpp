// Circuits that feed logic back onto itself, in real-time runs as the host
// sees them (1 ms step windows at a fast pace, probes recording pins at
// every output): loops that never settle hold back only themselves while
// the rest of the circuit streams on, latches set and hold, a long chain
// still settles within one window, and the next circuit runs as usual.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on what the stream and the log carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LogicRun.h"
#include "common/TestNames.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using logic_run::CircuitText;
using nlohmann::json;

constexpr char kWarning[] = "NonLinear Not Converging";
constexpr double kThreshold = 2.5;

// A logic level as a probe on a gate's pin reads it: within 0.5 V of 0 V or
// of the 5 V high level.
bool logic_level(double volts)
{
    return volts < 0.5 || (volts > 4.5 && volts < 5.5);
}

// A 100 Hz clock elsewhere in the circuit with a probed 1 kOhm load: record
// "Resistor-beat-lPin".
const char kHeartbeat[] = "Resistor-beat-lPin";
void heartbeat(CircuitText& c)
{
    c.item("Clock", "Clock-beat", "Running=\"true\" Freq=\"100 Hz\"").load("beat", "Clock-beat-outnod");
}

// A probe on the gate's output: record "<gate>-out".
std::string probed_output(CircuitText& c, const std::string& gate)
{
    c.item("Probe", gate, "voltMes=\"out\"");
    return gate + "-out";
}

class LogicLoops : public ProbeRunTest
{
protected:
    void start(const CircuitText& c) { ASSERT_TRUE(host->send(start_message(c.text()))); }

    // Reads frames until `count` of them carried `record`, the newest sample
    // of each later than that of the one before; every record of `samples`
    // gathers what the frames bring.
    void streamsOn(const std::string& record, int count)
    {
        std::uint64_t last = 0;
        for (int frames = 0; frames < count;) {
            std::optional<json> f = host->frame();
            ASSERT_TRUE(f) << "the stream stopped\n" << engine->readLog();
            gather(*f);
            const auto newest = frame_samples(*f, record);
            if (newest.empty())
                continue;
            ASSERT_GT(newest.back().first, last) << record << " did not move on";
            last = newest.back().first;
            ++frames;
        }
    }

    // Waits for a frame whose newest samples of both records read the
    // levels.
    bool shows(const std::string& a, bool aHigh, const std::string& b, bool bHigh)
    {
        return host
            ->frameWhere([&](const json& f) {
                const auto sa = frame_samples(f, a);
                const auto sb = frame_samples(f, b);
                return !sa.empty() && !sb.empty() && (sa.back().second > kThreshold) == aHigh
                       && (sb.back().second > kThreshold) == bHigh;
            })
            .has_value();
    }

    // Every sample of both records in the next frames reads the levels.
    void holds(const std::string& a, bool aHigh, const std::string& b, bool bHigh)
    {
        for (int frames = 0; frames < 10;) {
            std::optional<json> f = host->frame();
            ASSERT_TRUE(f) << "the stream stopped\n" << engine->readLog();
            const auto sa = frame_samples(*f, a);
            const auto sb = frame_samples(*f, b);
            if (sa.empty() || sb.empty())
                continue;
            for (const auto& [time, volts] : sa)
                ASSERT_EQ(volts > kThreshold, aHigh) << a << " at " << time << " ps: " << volts << " V";
            for (const auto& [time, volts] : sb)
                ASSERT_EQ(volts > kThreshold, bHigh) << b << " at " << time << " ps: " << volts << " V";
            ++frames;
        }
    }
};

// ---------------------------------------------------------------------------
// Loops that never settle.

// Three inverting buffers in a ring; its first output is probed.
std::string inverter_ring(CircuitText& c, const std::string& attributes)
{
    for (int k = 0; k < 3; ++k)
        c.item("Buffer", "Buffer-r" + std::to_string(k), "Inverted=\"true\" " + attributes);
    for (int k = 0; k < 3; ++k)
        c.wire("Buffer-r" + std::to_string(k) + "-out", "Buffer-r" + std::to_string((k + 1) % 3) + "-in0");
    return probed_output(c, "Buffer-r0");
}

std::string ring(CircuitText& c)
{
    return inverter_ring(c, "");
}

std::string zero_delay_ring(CircuitText& c)
{
    return inverter_ring(c, "Tpd_ps=\"0\"");
}

std::string inverter_on_its_input(CircuitText& c)
{
    c.item("Buffer", "Buffer-s", "Inverted=\"true\"").wire("Buffer-s-out", "Buffer-s-in0");
    return probed_output(c, "Buffer-s");
}

std::string xor_on_its_input(CircuitText& c)
{
    c.item("Xor Gate", "Xor Gate-s").wire("Xor Gate-s-out", "Xor Gate-s-in0");
    c.railOn("Xor Gate-s-in1", "5");
    return probed_output(c, "Xor Gate-s");
}

struct LoopCase
{
    const char* name;
    std::string (*build)(CircuitText&);  // adds the loop, returns its record
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnstableLoops : public LogicLoops, public ::testing::WithParamInterface<LoopCase>
{
};

// The run goes on: the heartbeat elsewhere keeps streaming with its time
// moving on, the loop's own pin shows logic levels, the log carries the
// non-convergence warning, and the next circuit in the same engine runs.
TEST_P(UnstableLoops, HoldBackOnlyThemselves)
{
    CircuitText c(kMillisecondWindow, kFastSpeed);
    heartbeat(c);
    const std::string loop = GetParam().build(c);
    samples[kHeartbeat];
    samples[loop];
    start(c);

    streamsOn(kHeartbeat, 20);
    EXPECT_TRUE(engine->waitForLog(kWarning)) << engine->readLog();
    ASSERT_FALSE(samples[loop].empty());
    for (const Sample& s : samples[loop])
        EXPECT_TRUE(logic_level(s.value)) << loop << " at " << s.time << " ps: " << s.value << " V";
    bool low = false, high = false;
    for (const Sample& s : samples[kHeartbeat])
        (s.value > kThreshold ? high : low) = true;
    EXPECT_TRUE(low && high) << "the heartbeat clock stood still";

    // The next circuit: an inverter held low drives its load high.
    CircuitText next(kMillisecondWindow, kFastSpeed);
    next.item("Buffer", "Buffer-n", "Inverted=\"true\"");
    next.railOn("Buffer-n-in0", "0");
    next.load("n", "Buffer-n-out");
    start(next);
    ASSERT_TRUE(host->frameWhere([](const json& f) {
        const auto s = frame_samples(f, "Resistor-n-lPin");
        return !s.empty() && s.back().second > 4.5;
    })) << engine->readLog();
    streamsOn("Resistor-n-lPin", 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnstableLoops,
                         ::testing::Values(LoopCase{"threeInverterRing", ring},
                                           LoopCase{"zeroDelayRing", zero_delay_ring},
                                           LoopCase{"inverterOnItsOwnInput", inverter_on_its_input},
                                           LoopCase{"xorOnItsOwnInput", xor_on_its_input}),
                         tarnek_test::named_by(&LoopCase::name));

// ---------------------------------------------------------------------------
// Latches.

struct LatchCase
{
    const char* name;
    const char* gate;   // with "Inverted" true: NAND from And, NOR from Or
    const char* rest;   // volts on a free input at rest
    const char* pulse;  // volts while its button is down
};

void PrintTo(const LatchCase& c, std::ostream* os)
{
    *os << c.name << " (inverted " << c.gate << ", inputs resting at " << c.rest << " V)";
}

class Latches : public LogicLoops, public ::testing::WithParamInterface<LatchCase>
{
protected:
    // The free input of a gate: held at rest through 10 kOhm, pulled to the
    // pulse level while the button "Push-<n>" is down.
    void freeInput(CircuitText& c, const std::string& n, const std::string& pin)
    {
        const std::string node = "Node-" + n, resistor = "Resistor-" + n, push = "Push-" + n;
        c.item("Node", node, "Num=\"3\"")
            .item("Resistor", resistor, "Resistance=\"10 k\"")
            .item("Push", push)
            .wire(node + "-0", pin)
            .wire(node + "-1", resistor + "-rPin")
            .wire(node + "-2", push + "-pinP0");
        c.railOn(resistor + "-lPin", GetParam().rest);
        c.railOn(push + "-switch0pinN", GetParam().pulse);
    }
};

// Two gates, each output on one input of the other. A pulse on the first
// gate's free input sets the latch (its output is then high for NAND, low
// for NOR, the other the opposite) and it holds once the pulse ends; a pulse
// on the other free input flips it, and it holds again.
TEST_P(Latches, PulsesSetAndFlipThemAndTheyHold)
{
    const std::string a = std::string(GetParam().gate) + "-1", b = std::string(GetParam().gate) + "-2";
    CircuitText c(kMillisecondWindow, kFastSpeed);
    c.item(GetParam().gate, a, "Inverted=\"true\"").item(GetParam().gate, b, "Inverted=\"true\"");
    c.wire(a + "-out", b + "-in1").wire(b + "-out", a + "-in1");
    freeInput(c, "set", a + "-in0");
    freeInput(c, "flip", b + "-in0");
    const std::string qa = probed_output(c, a), qb = probed_output(c, b);
    start(c);
    streamsOn(qa, 3);

    // NAND: the gate whose input was pulled low goes high; NOR: low.
    const bool nand = std::string(GetParam().rest) == "5";
    for (const auto& [push, aHigh] : {std::pair<const char*, bool>{"Push-set", nand}, {"Push-flip", !nand}}) {
        update(push, "Down", "");
        ASSERT_TRUE(shows(qa, aHigh, qb, !aHigh)) << push << "\n" << engine->readLog();
        update(push, "Up", "");
        holds(qa, aHigh, qb, !aHigh);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Latches,
                         ::testing::Values(LatchCase{"nand", "And Gate", "5", "0"},
                                           LatchCase{"nor", "Or Gate", "0", "5"}),
                         tarnek_test::named_by(&LatchCase::name));

// ---------------------------------------------------------------------------
// A long chain.

// A 100 Hz clock through 1,000 buffers: at every output the chain's end
// reads what its start reads, so each edge ran down the whole chain within
// the settle it came in, and no warning is raised.
TEST_F(LogicLoops, ThousandBufferChainSettlesWithinOneWindow)
{
    constexpr int kChain = 1000;
    CircuitText c(kMillisecondWindow, kFastSpeed);
    c.item("Clock", "Clock-1", "Running=\"true\" Freq=\"100 Hz\"").item("Probe", "Clock-1", "voltMes=\"outnod\"");
    for (int k = 0; k < kChain; ++k)
        c.item("Buffer", "Buffer-" + std::to_string(k));
    c.wire("Clock-1-outnod", "Buffer-0-in0");
    for (int k = 1; k < kChain; ++k)
        c.wire("Buffer-" + std::to_string(k - 1) + "-out", "Buffer-" + std::to_string(k) + "-in0");
    c.load("end", "Buffer-" + std::to_string(kChain - 1) + "-out");
    const std::string in = "Clock-1-outnod", out = "Resistor-end-lPin";
    samples[in];
    samples[out];
    start(c);
    collectUntil(50 * kMillisecondWindow);

    const Samples& first = samples[in];
    const Samples& last = samples[out];
    ASSERT_EQ(first.size(), last.size());
    int edges = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].time, last[i].time);
        EXPECT_EQ(first[i].value > kThreshold, last[i].value > kThreshold) << "at " << first[i].time << " ps";
        if (i > 0 && (first[i].value > kThreshold) != (first[i - 1].value > kThreshold))
            ++edges;
    }
    EXPECT_GE(edges, 8);
    EXPECT_FALSE(logHas(kWarning)) << engine->readLog();
}

}  // namespace
