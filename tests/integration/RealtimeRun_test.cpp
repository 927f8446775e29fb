// Real-time runs as the host sees them: a circuit text started over the
// WebSocket connection, the 20 ms result stream, and updates, speed and run
// state changes while it runs.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values and simulated times the
// stream carries.

#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/EngineProcess.h"
#include "support/RealtimeEngineTest.h"
#include "support/RealtimeHost.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tarnek_test::EngineProcess;
using Host = tarnek_test::RealtimeHost;
using tarnek_test::circuit_header;
using tarnek_test::circuit_item;
using tarnek_test::circuit_wire;
using tarnek_test::control_message;
using tarnek_test::frame_samples;
using tarnek_test::speed_message;
using tarnek_test::start_message;
using tarnek_test::update_message;

constexpr std::uint64_t kWindowPs = 1000000;  // the reactive step the header sets

// 5 V rail - wire meter - 1 kOhm - ground, with an ammeter and a probe on
// the resistor's upper pin: Wire-1 carries 5 mA, Resistor-1-lPin stands at
// 5 V. Ids carry a suffix so that two circuits can be told apart.
std::string rail_circuit(const std::string& n = "1")
{
    return circuit_header() + circuit_item("Rail", "Rail-" + n, "Voltage=\"5\"") + circuit_item("Wire", "Wire-" + n)
           + circuit_item("Resistor", "Resistor-" + n, "Resistance=\"1 kΩ\"") + circuit_item("Ground", "Ground-" + n)
           + circuit_item("Ammeter", "Ammeter-" + n) + circuit_item("Probe", "Resistor-" + n, "voltMes=\"lPin\"")
           + circuit_wire("Connector-1", "Rail-" + n + "-outnod", "Wire-" + n + "-lPin")
           + circuit_wire("Connector-2", "Wire-" + n + "-rPin", "Resistor-" + n + "-lPin")
           + circuit_wire("Connector-3", "Resistor-" + n + "-rPin", "Ground-" + n + "-Gnd");
}

// The wire meters' current is a 1 micro-ohm drop times 1e6: a few parts in
// 1e7 of solver rounding show in it.
bool near(double value, double expected, double relative = 1e-6)
{
    return std::abs(value - expected) <= relative * std::abs(expected);
}

class RealtimeRun : public tarnek_test::RealtimeEngineTest
{
protected:
    static bool hasWireCurrent(const json& frame, double amperes)
    {
        return frame.contains("Wire-1") && near(frame.at("Wire-1").at(1).get<double>(), amperes);
    }

    int threadCount()
    {
        std::ifstream status("/proc/" + std::to_string(engine->pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("Threads:", 0) == 0)
                return std::stoi(line.substr(8));
        return -1;
    }
};

TEST_F(RealtimeRun, StreamsTheWireMeterCurrentAndTheProbeVoltage)
{
    ASSERT_TRUE(host->send(start_message(rail_circuit())));
    std::optional<json> frame = host->frameWhere([](const json& f) { return f.contains("Wire-1"); });
    ASSERT_TRUE(frame) << engine->readLog();
    EXPECT_TRUE(engine->readLog().find("StartSim_Ok\n") != std::string::npos);

    // A wire meter: one [time, value] pair, its newest sample.
    const json& pair = frame->at("Wire-1");
    ASSERT_TRUE(pair.is_array());
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_TRUE(pair.at(0).is_number_unsigned());
    EXPECT_TRUE(near(pair.at(1).get<double>(), 0.005)) << pair.dump();

    // A probe: every sample since the last frame, oldest first.
    const auto samples = frame_samples(*frame, "Resistor-1-lPin");
    ASSERT_FALSE(samples.empty()) << frame->dump();
    for (const auto& [time, volts] : samples)
        EXPECT_NEAR(volts, 5.0, 1e-6);
    EXPECT_LE(samples.back().first, pair.at(0).get<std::uint64_t>());
}

TEST_F(RealtimeRun, UpdatesApplyDuringTheRunAndAnswerTheHost)
{
    ASSERT_TRUE(host->send(start_message(rail_circuit())));
    ASSERT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 0.005); }));

    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "2 kΩ")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 0.0025); }))
        << "the current did not halve";

    // A unit word given with a value becomes the property's unit for later
    // values without one, so this value names its own.
    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "500 Ω")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 0.01); }));
    // A number reaches the circuit as its text; a rail drives it at once.
    ASSERT_TRUE(host->send(update_message("Rail-1", "Voltage", 2.5)));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 0.005); }));

    struct Refused
    {
        const char* id;
        const char* property;
    } refused[] = {{"Resistor-99", "Resistance"}, {"Resistor-1", "Colour"}};
    for (const Refused& r : refused) {
        ASSERT_TRUE(host->send(update_message(r.id, r.property, "1")));
        const std::optional<json> answer = host->reply();
        EXPECT_EQ(answer, json({{"updateCmpResult", false}})) << r.id << " " << r.property;
    }
}

TEST_F(RealtimeRun, ManyUpdatesInARowWhileTheRunGoesOn)
{
    ASSERT_TRUE(host->send(start_message(rail_circuit())));
    ASSERT_TRUE(host->frameWhere([](const json& f) { return f.contains("Wire-1"); }));
    const char* values[] = {"1 kΩ", "2 kΩ", "3 kΩ"};
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", values[i % 3])));
        ASSERT_TRUE(host->send(update_message("Rail-1", "Voltage", i % 2 ? "5" : "4")));
    }
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}})) << i;
    // The last ones hold: 5 V over 3 kOhm.
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 5.0 / 3000); }));
}

TEST_F(RealtimeRun, AnUpdateBeforeAnyStartSaysTheCircuitIsNotInitialized)
{
    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "2 kΩ")));
    const std::optional<json> answer = host->reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->dump(), R"({"error":"Circuit not initialized","updateCmpResult":false})");
}

TEST_F(RealtimeRun, PauseStopsTheFramesAndResumeGoesOnWithoutATimeJump)
{
    const std::string id = "Resistor-1-lPin";
    ASSERT_TRUE(host->send(start_message(rail_circuit())));
    const std::optional<json> first = host->frameWhere([&](const json& f) { return f.contains(id); });
    ASSERT_TRUE(first);
    std::uint64_t lastBefore = frame_samples(*first, id).back().first;

    ASSERT_TRUE(host->send(control_message("Pause_Tavrolin")));
    ASSERT_TRUE(host->caughtUp());
    // Frames already on their way still come; then the stream falls silent.
    {
        const auto deadline = std::chrono::steady_clock::now() + tarnek_test::kDeadline;
        bool quiet = false;
        while (!quiet && std::chrono::steady_clock::now() < deadline) {
            std::optional<json> f = host->frame(300ms);
            if (!f) {
                quiet = true;
                break;
            }
            const auto samples = frame_samples(*f, id);
            if (!samples.empty())
                lastBefore = samples.back().first;
        }
        ASSERT_TRUE(quiet) << "frames went on while paused";
    }
    EXPECT_TRUE(host->quietFor(500ms));

    ASSERT_TRUE(host->send(control_message("Resume_Tavrolin")));
    std::optional<json> after = host->frameWhere([&](const json& f) { return f.contains(id); });
    ASSERT_TRUE(after);
    const auto samples = frame_samples(*after, id);
    // Simulated time goes on from where it stood: the next sample is one step
    // window after the last one before the pause.
    EXPECT_EQ(samples.front().first, lastBefore + kWindowPs);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].first, samples[i - 1].first + kWindowPs);

    ASSERT_TRUE(host->send(control_message("Stop_Tavrolin")));
    ASSERT_TRUE(host->caughtUp());
    EXPECT_TRUE(host->drainUntilQuiet()) << "frames went on after the stop";
    EXPECT_TRUE(host->quietFor(500ms));
}

TEST_F(RealtimeRun, AHigherSpeedAdvancesSimulatedTimeFaster)
{
    const std::string id = "Resistor-1-lPin";
    ASSERT_TRUE(host->send(start_message(rail_circuit())));
    ASSERT_TRUE(host->frameWhere([&](const json& f) { return f.contains(id); }));

    // Simulated time gained over the same number of frames at two speeds.
    const auto advance = [&](int frames) {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        for (int i = 0; i < frames;) {
            std::optional<json> f = host->frame();
            if (!f)
                return std::uint64_t{0};
            const auto samples = frame_samples(*f, id);
            if (samples.empty())
                continue;
            if (first == 0)
                first = samples.front().first;
            last = samples.back().first;
            ++i;
        }
        return last - first;
    };
    // Once the engine has taken the speed, the frames of the next 200 ms are
    // dropped too: the first of them may hold windows of the old speed (it
    // never falls quiet while running).
    ASSERT_TRUE(host->send(speed_message("10")));  // factor 1
    ASSERT_TRUE(host->caughtUp());
    host->drainUntilQuiet(30ms, 200ms);
    const std::uint64_t slow = advance(25);
    ASSERT_TRUE(host->send(speed_message(50)));  // factor 22.2, sent as a number
    ASSERT_TRUE(host->caughtUp());
    host->drainUntilQuiet(30ms, 200ms);
    const std::uint64_t fast = advance(25);
    ASSERT_GT(slow, 0u);
    EXPECT_GT(fast, 2 * slow) << "slow " << slow << " fast " << fast;
}

TEST_F(RealtimeRun, ABatteryDrivesItsLoad)
{
    const std::string circuit =
        circuit_header() + circuit_item("Battery", "Battery-1", "Voltage=\"9\"") + circuit_item("Wire", "Wire-1")
        + circuit_item("Resistor", "Resistor-1", "Resistance=\"1000\"") + circuit_item("Ground", "Ground-1")
        + circuit_item("Ground", "Ground-2") + circuit_item("Ammeter", "Ammeter-1")
        + circuit_wire("Connector-1", "Battery-1-lPin", "Wire-1-lPin")
        + circuit_wire("Connector-2", "Wire-1-rPin", "Resistor-1-lPin")
        + circuit_wire("Connector-3", "Resistor-1-rPin", "Ground-1-Gnd")
        + circuit_wire("Connector-4", "Battery-1-rPin", "Ground-2-Gnd");
    ASSERT_TRUE(host->send(start_message(circuit)));
    // 9 V over 1 kOhm and the battery's 1 milli-ohm.
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 9.0 / 1000.001); }));
    ASSERT_TRUE(host->send(update_message("Battery-1", "Voltage", "4.5")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    EXPECT_TRUE(host->frameWhere([](const json& f) { return hasWireCurrent(f, 4.5 / 1000.001); }));
}

TEST_F(RealtimeRun, ANewStartReplacesTheRunWithoutLeavingAnythingBehind)
{
    ASSERT_TRUE(host->send(start_message(rail_circuit("1"))));
    ASSERT_TRUE(host->frameWhere([](const json& f) { return f.contains("Wire-1"); }));
    const int threadsWithOneRun = threadCount();
    ASSERT_GT(threadsWithOneRun, 0);

    // Many runs in a row: each start ends the run and the pump before it.
    for (int i = 2; i <= 20; ++i)
        ASSERT_TRUE(host->send(start_message(rail_circuit(std::to_string(i)))));
    ASSERT_TRUE(host->frameWhere([](const json& f) { return f.contains("Wire-20"); }));
    // Only the last circuit's records from now on.
    for (int i = 0; i < 10; ++i) {
        std::optional<json> f = host->frame();
        ASSERT_TRUE(f);
        for (const auto& [key, value] : f->items())
            EXPECT_TRUE(key == "Wire-20" || key == "Resistor-20-lPin") << key;
    }
    // Runs and pumps that ended took their threads with them (a step task may
    // be under way at the moment of counting).
    EXPECT_LE(threadCount(), threadsWithOneRun + 1);

    // The engine still answers for the last circuit.
    ASSERT_TRUE(host->send(update_message("Resistor-20", "Resistance", "2 kΩ")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "2 kΩ")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", false}}));
}

TEST_F(RealtimeRun, ACircuitTextThatLoadsNothingStillStartsAndSendsNothing)
{
    ASSERT_TRUE(host->send(start_message("")));
    EXPECT_TRUE(engine->waitForLog("StartSim_Ok\n"));
    EXPECT_TRUE(host->quietFor(500ms));
    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "1")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", false}}));
}

}  // namespace
