// Lamps, RGB LEDs, audio outputs, LED bars, LED matrices and seven-segment
// displays in real-time runs as the host sees them: the state texts and
// wire-meter currents the 20 ms stream carries, host updates (refused ones
// leave the run going; size and wiring changes stop it), and a 64 x 64
// matrix that streams with flat memory.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs and judged by their values and simulated times; a stopped run
// is one whose stream falls silent.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostRun.h"
#include "support/Deadline.h"

namespace {

using host_run::CircuitText;
using nlohmann::json;

// The state text of an indicator record in a frame, if it carries one.
std::optional<std::string> state(const json& frame, const std::string& id)
{
    if (!frame.contains(id) || !frame.at(id).is_array() || frame.at(id).size() != 2 || !frame.at(id).at(1).is_string())
        return std::nullopt;
    return frame.at(id).at(1).get<std::string>();
}

// A state text that is a number within `tolerance` of `expected`.
bool shows_near(const json& frame, const std::string& id, long expected, long tolerance = 0)
{
    const std::optional<std::string> text = state(frame, id);
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::labs(std::stol(*text) - expected) <= tolerance;
}

// A wire meter's newest current within 1e-6 of `amperes` (its 1 µΩ drop
// times 1e6 carries a few parts in 1e7 of solver rounding).
bool carries(const json& frame, const std::string& wire, double amperes)
{
    return frame.contains(wire) && std::fabs(frame.at(wire).at(1).get<double>() - amperes) <= 1e-6 * amperes;
}

std::uint64_t newest_time(const json& frame)
{
    std::uint64_t time = 0;
    for (const auto& [id, value] : frame.items()) {
        const json& pair = value.at(0).is_array() ? value.back() : value;
        time = std::max(time, pair.at(0).get<std::uint64_t>());
    }
    return time;
}

// From the 5 V rail "Rail-<n>" through 220 Ω ("Resistor-<n>") into pin `in`;
// pin `out` to "Ground-<n>".
CircuitText& feed(CircuitText& circuit, const std::string& n, const std::string& in, const std::string& out)
{
    return circuit.item("Resistor", "Resistor-" + n, "Resistance=\"220\"")
        .item("Ground", "Ground-" + n)
        .rail(n, "5", "Resistor-" + n + "-lPin")
        .wire("Resistor-" + n + "-rPin", in)
        .wire(out, "Ground-" + n + "-Gnd");
}

// The part alone, fed from pin `in` to pin `out` as above ("1").
CircuitText fed_part(const std::string& type, const std::string& id, const std::string& attributes,
                     const std::string& in, const std::string& out)
{
    CircuitText circuit;
    circuit.item(type, id, attributes);
    return feed(circuit, "1", in, out);
}

class IndicatorsRun : public host_run::HostRunTest
{
protected:
    // The first frame for which `wanted` holds; a failure (with the log)
    // when none comes.
    std::optional<json> seen(const std::function<bool(const json&)>& wanted, const std::string& what,
                             std::chrono::seconds timeout = tarnek_test::kDeadline)
    {
        std::optional<json> f = host->frameWhere(wanted, timeout);
        if (!f)
            ADD_FAILURE() << "never seen: " << what << "\n" << engine->readLog();
        return f;
    }

    // True when `wanted` holds for a frame among the next `frames`.
    bool seenWithin(int frames, const std::function<bool(const json&)>& wanted)
    {
        for (int i = 0; i < frames; ++i) {
            std::optional<json> f = host->frame();
            if (!f)
                return false;
            if (wanted(*f))
                return true;
        }
        return false;
    }

    // Every one of the next `frames` frames satisfies `wanted`.
    bool holdsFor(int frames, const std::function<bool(const json&)>& wanted)
    {
        for (int i = 0; i < frames; ++i) {
            std::optional<json> f = host->frame();
            if (!f || !wanted(*f)) {
                ADD_FAILURE() << (f ? f->dump().substr(0, 400) : std::string("no frame"));
                return false;
            }
        }
        return true;
    }

    // The update answers true and stops the run: the stream ends.
    void expectStoppingUpdate(const std::string& id, const std::string& property, const std::string& value)
    {
        EXPECT_EQ(update(id, property, value), yes) << property;
        expectStreamEnds();
    }

    // The update answers false, and the run goes on past where it was.
    void expectRefusedWhileRunning(const std::string& id, const std::string& property, const std::string& value)
    {
        std::optional<json> before = host->frame();
        ASSERT_TRUE(before) << engine->readLog();
        EXPECT_EQ(update(id, property, value), no) << property << " " << value;
        const std::uint64_t then = newest_time(*before);
        EXPECT_TRUE(seen([&](const json& f) { return newest_time(f) > then; }, "the run going on"));
    }
};

// 1 V across the 5 Ω lamp is its rated 0.2 A: 25 + 255 = 280 (one less
// where the rail's own output resistance takes its part in 1e6); 0.5 V:
// 25 + trunc(255 x sqrt(0.5)) = 205; rated 0.1 A at 0.5 V: 280 again;
// 2 V rated 0.2 A: 25 + trunc(255 x sqrt(2)) = 385.
TEST_F(IndicatorsRun, LampBrightnessFollowsVoltageAndRatedCurrent)
{
    start(CircuitText()
              .item("Lamp", "Lamp-1")
              .item("Ground", "Ground-1")
              .rail("1", "1", "Lamp-1-lPin")
              .wire("Lamp-1-rPin", "Ground-1-Gnd"));
    ASSERT_TRUE(seen([](const json& f) { return shows_near(f, "Lamp-1", 280, 1); }, "Lamp-1 280"));

    EXPECT_EQ(update("Rail-1", "Voltage", "0.5"), yes);
    ASSERT_TRUE(seen([](const json& f) { return shows_near(f, "Lamp-1", 205); }, "Lamp-1 205"));
    EXPECT_EQ(update("Lamp-1", "MaxCurrent", "0.1"), yes);
    ASSERT_TRUE(seen([](const json& f) { return shows_near(f, "Lamp-1", 280, 1); }, "Lamp-1 280 at 0.1 A"));
    EXPECT_EQ(update("Rail-1", "Voltage", "2"), yes);
    EXPECT_EQ(update("Lamp-1", "MaxCurrent", "0.2"), yes);
    ASSERT_TRUE(seen([](const json& f) { return shows_near(f, "Lamp-1", 385); }, "Lamp-1 385"));

    EXPECT_EQ(update("Lamp-1", "MaxCurrent", "0"), no);
    EXPECT_TRUE(holdsFor(5, [](const json& f) { return shows_near(f, "Lamp-1", 385); }));
}

// Red fed through 220 Ω from 5 V: trunc(255 x sqrt(2.6 / 220.6 / 0.03)) =
// 159, at 1.8 V 177.
TEST_F(IndicatorsRun, RgbLedReportsEachColourAndStopsOnAWiringChange)
{
    start(fed_part("LedRgb", "LedRgb-1", "", "LedRgb-1-Pin0", "LedRgb-1-Pin3"));
    std::optional<json> f = seen(
        [](const json& frame) {
            return shows_near(frame, "LedRgb-1_Led0", 159) && state(frame, "LedRgb-1_Led1") == "0"
                   && state(frame, "LedRgb-1_Led2") == "0";
        },
        "red 159, green and blue 0");
    ASSERT_TRUE(f);
    EXPECT_EQ(state(*f, "LedRgb-1"), "");
    EXPECT_EQ(f->size(), 4u) << f->dump();

    EXPECT_EQ(update("LedRgb-1", "Threshold_R", "1.8"), yes);
    EXPECT_TRUE(seenWithin(25, [](const json& frame) { return shows_near(frame, "LedRgb-1_Led0", 177); }))
        << engine->readLog();

    expectStoppingUpdate("LedRgb-1", "CommonCathode", "false");
}

// As common anode, fed from the common pin to the red pin.
TEST_F(IndicatorsRun, CommonAnodeRgbLedLightsFromTheCommonPin)
{
    start(fed_part("LedRgb", "LedRgb-1", "CommonCathode=\"false\"", "LedRgb-1-Pin3", "LedRgb-1-Pin0"));
    EXPECT_TRUE(seen([](const json& f) { return shows_near(f, "LedRgb-1_Led0", 159); }, "red 159"));
}

// 5 V over 8 Ω (and the wire meter's 1 µΩ): 0.625 A; 16 Ω: 0.3125 A.
TEST_F(IndicatorsRun, AudioOutputIsALoadWithoutARecord)
{
    start(CircuitText()
              .item("Ammeter", "Ammeter-1")
              .item("Wire", "Wire-1")
              .item("AudioOut", "AudioOut-1")
              .item("Ground", "Ground-1")
              .rail("1", "5", "Wire-1-lPin")
              .wire("Wire-1-rPin", "AudioOut-1-lPin")
              .wire("AudioOut-1-rPin", "Ground-1-Gnd"));
    const double full = 5.0 / (8 + 1e-6);
    ASSERT_TRUE(seen([&](const json& f) { return carries(f, "Wire-1", full); }, "0.625 A"));
    EXPECT_EQ(update("AudioOut-1", "Buzzer", "true"), yes);
    EXPECT_TRUE(holdsFor(5, [&](const json& f) { return carries(f, "Wire-1", full) && f.size() == 1u; }));

    EXPECT_EQ(update("AudioOut-1", "Impedance", "16"), yes);
    const double half = 5.0 / (16 + 1e-6);
    ASSERT_TRUE(seen([&](const json& f) { return carries(f, "Wire-1", half); }, "0.3125 A"));
    EXPECT_EQ(update("AudioOut-1", "Impedance", "nan"), no);
    EXPECT_TRUE(holdsFor(5, [&](const json& f) { return carries(f, "Wire-1", half) && f.size() == 1u; }));
}

// Segments b and c each through 220 Ω from 5 V, common pin grounded:
// trunc(255 x sqrt(2.6 / 221 / 0.02)) = 195 yellow, 148 green (3.5 V).
TEST_F(IndicatorsRun, SevenSegmentDisplaySendsOneRecordOfAllSegments)
{
    CircuitText circuit;
    circuit.item("Seven Segment", "Seven Segment-1")
        .item("Ground", "Ground-1")
        .wire("Seven Segment-1-pin_commona", "Ground-1-Gnd");
    for (const std::string n : {"b", "c"})
        circuit.item("Resistor", "Resistor-" + n, "Resistance=\"220\"")
            .rail(n, "5", "Resistor-" + n + "-lPin")
            .wire("Resistor-" + n + "-rPin", "Seven Segment-1-pin_" + n);
    start(circuit);
    std::optional<json> f =
        seen([](const json& frame) { return state(frame, "Seven Segment-1") == " 0 195 195 0 0 0 0 0"; }, "b and c");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 1u) << f->dump();

    EXPECT_EQ(update("Seven Segment-1", "Color", "Green"), yes);
    ASSERT_TRUE(seen([](const json& frame) { return state(frame, "Seven Segment-1") == " 0 148 148 0 0 0 0 0"; },
                     "green b and c"));

    expectRefusedWhileRunning("Seven Segment-1", "NumDisplays", "27");
    expectStoppingUpdate("Seven Segment-1", "NumDisplays", "2");
}

// Two digits, common anode: fed from digit 1's common pin to segment a.
TEST_F(IndicatorsRun, TwoDigitCommonAnodeDisplayLightsFromItsCommonPin)
{
    start(fed_part("Seven Segment", "Seven Segment-1", "NumDisplays=\"2\" CommonCathode=\"false\"",
                   "Seven Segment-1-pin_commonb", "Seven Segment-1-pin_a"));
    EXPECT_TRUE(seen([](const json& f) { return state(f, "Seven Segment-1") == " 0 0 0 0 0 0 0 0 195 0 0 0 0 0 0 0"; },
                     "digit 1 segment a"));
}

// A red bar of 3: LED 1 through 220 Ω from 5 V gives 177; the bar "Bar-1"
// conducts the same current (seen by a wire meter) and reports nothing.
TEST_F(IndicatorsRun, LedBarReportsEachLedOnlyUnderAnOutputId)
{
    start(fed_part("LedBar", "LedBar-1", "Color=\"Red\" Size=\"3\"", "LedBar-1-led1-pinP", "LedBar-1-led1-pinN")
              .item("LedBar", "Bar-1", "Color=\"Red\" Size=\"3\"")
              .item("Ammeter", "Ammeter-1")
              .item("Wire", "Wire-2")
              .item("Resistor", "Resistor-2", "Resistance=\"220\"")
              .item("Ground", "Ground-2")
              .rail("2", "5", "Wire-2-lPin")
              .wire("Wire-2-rPin", "Resistor-2-lPin")
              .wire("Resistor-2-rPin", "Bar-1-led0-pinP")
              .wire("Bar-1-led0-pinN", "Ground-2-Gnd"));
    std::optional<json> f = seen(
        [](const json& frame) {
            return shows_near(frame, "LedBar-1-led1", 177) && state(frame, "LedBar-1-led0") == "0"
                   && state(frame, "LedBar-1-led2") == "0";
        },
        "LedBar-1-led1 177");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 4u) << f->dump();  // three LEDs and the wire meter
    EXPECT_TRUE(
        seen([](const json& frame) { return carries(frame, "Wire-2", 3.2 / (220.6 + 1e-6)); }, "Bar-1 conducting"));

    expectRefusedWhileRunning("LedBar-1", "Size", "65");
    expectStoppingUpdate("LedBar-1", "Size", "3");
}

// A 2 x 2 matrix whose item line sets "Color" and the size: the size
// rebuilds the grid yellow. Row 0 fed through 220 Ω, column 1 grounded:
// LED 0_1 at 2.6 V over 220.6 Ω of 20 mA gives 195, red (3.2 V) 217.
TEST_F(IndicatorsRun, LedMatrixLightsTheLedOfTheFedRowAndGroundedColumn)
{
    start(fed_part("LedMatrix", "LedMatrix-1", "Color=\"Red\" Rows=\"2\" Cols=\"2\"", "LedMatrix-1-pinRow0",
                   "LedMatrix-1-pinCol1"));
    std::optional<json> f =
        seen([](const json& frame) { return shows_near(frame, "LedMatrix-1-led0_1", 195); }, "LED 0_1 195");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 5u) << f->dump();
    for (const char* dark : {"LedMatrix-1-led0_0", "LedMatrix-1-led1_0", "LedMatrix-1-led1_1"})
        EXPECT_EQ(state(*f, dark), "0") << dark;
    EXPECT_EQ(state(*f, "LedMatrix-1"), "");

    EXPECT_EQ(update("LedMatrix-1", "Color", "Red"), yes);
    ASSERT_TRUE(seen([](const json& frame) { return shows_near(frame, "LedMatrix-1-led0_1", 217); }, "red 217"));

    expectRefusedWhileRunning("LedMatrix-1", "Rows", "65");
    expectRefusedWhileRunning("LedMatrix-1", "Cols", "65");
    expectStoppingUpdate("LedMatrix-1", "Cols", "3");
}

// A 64 x 64 matrix (row 0 fed, column 0 grounded) streams all its 4,096
// LEDs and its own record. Each of its 4,097 records takes a state at every
// step window, but the host is sent only the newest of each: from the first
// whole frame on, the engine grows by less than 16 MiB over thousands of
// windows, and stays flat once it has run for a while. The speed setting 58
// runs about 1,000 windows per second of wall time.
TEST_F(IndicatorsRun, LargestLedMatrixStreamsWithFlatMemory)
{
    constexpr std::uint64_t kWindow = 1000000;  // ps, the header's reactive step
    CircuitText circuit(kWindow, 58);
    circuit.item("LedMatrix", "LedMatrix-1", "Rows=\"64\" Cols=\"64\"");
    start(feed(circuit, "1", "LedMatrix-1-pinRow0", "LedMatrix-1-pinCol0"));
    std::optional<json> f =
        seen([](const json& frame) { return frame.size() == 4097u && shows_near(frame, "LedMatrix-1-led0_0", 195); },
             "the whole matrix");
    ASSERT_TRUE(f);
    const std::optional<std::size_t> first = engine->residentBytes();
    EXPECT_EQ(state(*f, "LedMatrix-1-led63_63"), "0");
    EXPECT_EQ(state(*f, "LedMatrix-1"), "");

    const auto past = [&](std::uint64_t windows) {
        return seen([&](const json& frame) { return newest_time(frame) > windows * kWindow; },
                    std::to_string(windows) + " windows");
    };
    ASSERT_TRUE(past(1100));
    const std::optional<std::size_t> filled = engine->residentBytes();
    ASSERT_TRUE(past(2200));
    const std::optional<std::size_t> later = engine->residentBytes();
    ASSERT_TRUE(first && filled && later);
    EXPECT_LT(static_cast<long long>(*later) - static_cast<long long>(*first), 16 * 1024 * 1024)
        << *first << " bytes at the first whole frame, then " << *later << " bytes";
    EXPECT_LT(static_cast<long long>(*later) - static_cast<long long>(*filled), 8 * 1024 * 1024)
        << *filled << " bytes, then " << *later << " bytes";
}

}  // namespace
