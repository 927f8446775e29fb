// Capacitors, inductors and LEDs in real-time runs as the host sees them: a
// circuit text started over the WebSocket connection, and the values the
// 20 ms result stream carries, against the analytic curves of the
// backward-Euler companions and the LED's operating point.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on values and on the simulated times the
// stream carries.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "integration/ProbeRunTest.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tarnek_test::circuit_header;
using tarnek_test::circuit_item;
using tarnek_test::circuit_wire;
using tarnek_test::start_message;
using tarnek_test::update_message;

// 5 V fixed voltage, 1 kOhm and a part "<type>-1" to ground, run at speed
// setting 50 with the given reactive step; a probe measures the part's
// upper pin ("<type>-1-lPin").
std::string charging_circuit(std::uint64_t stepPs, const std::string& type, const std::string& attributes)
{
    const std::string part = type + "-1";
    return circuit_header(stepPs, 50) + circuit_item("Fixed Voltage", "Fixed Voltage-1", "Voltage=\"5\"")
           + circuit_item("Resistor", "Resistor-1", "Resistance=\"1 k\"") + circuit_item(type, part, attributes)
           + circuit_item("Ground", "Ground-1") + circuit_item("Probe", part, "voltMes=\"lPin\"")
           + circuit_wire("Connector-1", "Fixed Voltage-1-outnod", "Resistor-1-lPin")
           + circuit_wire("Connector-2", "Resistor-1-rPin", part + "-lPin")
           + circuit_wire("Connector-3", part + "-rPin", "Ground-1-Gnd");
}

class ReactiveLedStream : public tarnek_test::ProbeRunTest
{
protected:
    // The samples of one probe record, frame after frame, until one is at or
    // after `until` (simulated ps); empty when the stream stops first.
    tarnek_test::Samples probeUntil(const std::string& record, std::uint64_t until)
    {
        samples[record];
        collectUntil(until);
        return HasFatalFailure() ? tarnek_test::Samples{} : samples[record];
    }
};

// 5 V fixed voltage, 100 ohm and a yellow LED: (5 - 2.4) / 100.6 A, which
// is 0.8615 of the LED's 30 mA, so trunc(255 x sqrt(0.8615)) = 236. The
// record holds the LED's newest state; from the second step window on the
// averaged current gives that value. At 1000 ohm: trunc(255 x
// sqrt(2.6 / 1000.6 / 0.03)) = 75.
TEST_F(ReactiveLedStream, LedStreamsItsBrightnessAndFollowsAResistanceChange)
{
    const std::string circuit =
        circuit_header(1000000, 10) + circuit_item("Fixed Voltage", "Fixed Voltage-1", "Voltage=\"5\"")
        + circuit_item("Resistor", "Resistor-1", "Resistance=\"100\"") + circuit_item("Led", "Led-1")
        + circuit_item("Ground", "Ground-1") + circuit_wire("Connector-1", "Fixed Voltage-1-outnod", "Resistor-1-lPin")
        + circuit_wire("Connector-2", "Resistor-1-rPin", "Led-1-lPin")
        + circuit_wire("Connector-3", "Led-1-rPin", "Ground-1-Gnd");
    ASSERT_TRUE(host->send(start_message(circuit)));

    int bright = 0;
    while (bright < 5) {
        std::optional<json> f = host->frame();
        ASSERT_TRUE(f) << engine->readLog();
        ASSERT_EQ(f->size(), 1u) << f->dump();
        const json& led = f->at("Led-1");
        ASSERT_TRUE(led.is_array() && led.size() == 2u) << f->dump();
        ASSERT_TRUE(led.at(0).is_number_unsigned()) << f->dump();
        ASSERT_TRUE(led.at(1).is_string()) << f->dump();
        if (led.at(0).get<std::uint64_t>() > 1000000) {
            EXPECT_EQ(led.at(1), "236") << f->dump();
            ++bright;
        }
    }

    ASSERT_TRUE(host->send(update_message("Resistor-1", "Resistance", "1000")));
    EXPECT_EQ(host->reply(), json({{"updateCmpResult", true}}));
    // The window that holds the change shows a value in between; from the
    // first "75" on, every frame does.
    int dim = 0;
    for (int frames = 0; dim < 5; ++frames) {
        ASSERT_LT(frames, 500) << "the LED never dimmed to 75";
        std::optional<json> f = host->frame();
        ASSERT_TRUE(f) << engine->readLog();
        const std::string text = f->at("Led-1").at(1).get<std::string>();
        if (dim > 0 || text == "75") {
            EXPECT_EQ(text, "75") << f->dump();
            ++dim;
        }
    }
}

// 5 V through 1 kOhm into 1 uF with a 10 us reactive step (tau = 100
// steps), the capacitor's upper pin measured by a probe. The first solve of
// a run already takes a step, so the sample at 1 + n steps (ps) has taken
// n + 1 backward-Euler steps: V = 5 (1 - 1.01^-(n+1)); 3.17 V after 1 ms,
// within the step error of the exact 5 (1 - e^-1).
TEST_F(ReactiveLedStream, RcChargesAlongTheBackwardEulerCurve)
{
    constexpr std::uint64_t kStep = 10000000;  // 10 us
    ASSERT_TRUE(host->send(start_message(charging_circuit(kStep, "Capacitor", "Capacitance=\"1e-6\""))));
    const tarnek_test::Samples curve = probeUntil("Capacitor-1-lPin", 1 + 500 * kStep);
    ASSERT_FALSE(curve.empty());

    bool sawOneMillisecond = false;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const auto [time, volts] = curve[i];
        if (i > 0) {
            ASSERT_GE(volts, curve[i - 1].value) << "at " << time << " ps";
            ASSERT_GT(time, curve[i - 1].time);
        }
        ASSERT_EQ((time - 1) % kStep, 0u) << time;
        const double n = static_cast<double>((time - 1) / kStep);
        EXPECT_NEAR(volts, 5.0 * (1.0 - std::pow(1.01, -(n + 1))), 1e-6) << "at " << time << " ps";
        if (time == 1 + 100 * kStep) {
            sawOneMillisecond = true;
            EXPECT_NEAR(volts, 3.17, 0.005);
            EXPECT_NEAR(volts, 5.0 * (1.0 - std::exp(-1.0)), 0.01);
        }
    }
    EXPECT_TRUE(sawOneMillisecond);
    EXPECT_GE(curve.back().value, 4.95);
}

// 5 V through 1 kOhm into 10 mH, 1 us steps (tau = L / R = 10 steps). The
// current, (5 V - probe) / 1 kOhm, rises as i = V/R (1 - rho^k) with
// rho = 1 / (1 + step R / L) and k = n + 1 steps at 1 + n steps (ps); that
// is within the step error (step / tau = 10 %: under 3 % of V/R here) of
// i = V/R (1 - e^(-tR/L)).
TEST_F(ReactiveLedStream, RlCurrentRisesTowardVOverR)
{
    constexpr std::uint64_t kStep = 1000000;  // 1 us
    ASSERT_TRUE(host->send(start_message(charging_circuit(kStep, "Inductor", "Inductance=\"10 m\""))));
    const tarnek_test::Samples curve = probeUntil("Inductor-1-lPin", 1 + 100 * kStep);
    ASSERT_FALSE(curve.empty());

    const double final = 5.0 / 1000;
    const double rho = 1.0 / (1.0 + 1e-6 * 1000 / 0.01);
    for (const auto& [time, volts] : curve) {
        const double current = (5.0 - volts) / 1000;
        const double k = static_cast<double>((time - 1) / kStep) + 1;
        EXPECT_NEAR(current, final * (1 - std::pow(rho, k)), 1e-9) << "at " << time << " ps";
        const double seconds = k * 1e-6;
        EXPECT_NEAR(current, final * (1 - std::exp(-seconds * 1000 / 0.01)), 0.03 * final) << "at " << time << " ps";
    }
    EXPECT_NEAR((5.0 - curve.back().value) / 1000, final, 1e-6);
}

}  // namespace
