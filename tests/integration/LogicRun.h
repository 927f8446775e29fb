#pragma once
// Logic circuits as the host writes them, and what it reads back: rails on
// the inputs, a red LED through 220 ohm on each output (grounded cathode),
// and the LEDs' brightness texts from the 20 ms stream ("163" behind a high
// 5 V output, "0" behind a low one).

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostRun.h"
#include "support/Deadline.h"
#include "support/RealtimeEngineTest.h"

namespace logic_run {

class CircuitText : public host_run::CircuitText
{
public:
    using host_run::CircuitText::CircuitText;

    // A rail of its own at `volts` on `pin`; the rail's id is returned.
    std::string railOn(const std::string& pin, const std::string& volts)
    {
        const std::string n = "L" + std::to_string(++m_parts);
        rail(n, volts, pin);
        return "Rail-" + n;
    }
    // A red LED `ledId` through 220 ohm from `pin` to ground.
    CircuitText& led(const std::string& pin, const std::string& ledId)
    {
        const std::string resistor = "Resistor-L" + std::to_string(++m_parts);
        item("Resistor", resistor, "Resistance=\"220\"");
        item("Led", ledId, "Color=\"Red\" Grounded=\"true\"");
        wire(pin, resistor + "-lPin");
        wire(resistor + "-rPin", ledId + "-lPin");
        return *this;
    }

private:
    int m_parts = 0;
};

using LedStates = std::map<std::string, std::string>;

// The texts of the LEDs "Led-<name>o<k>", k from 0 to count - 1, when only
// the outputs in `lit` are high.
inline LedStates led_states(const std::string& name, int count, unsigned lit)
{
    LedStates states;
    for (int k = 0; k < count; ++k)
        states["Led-" + name + "o" + std::to_string(k)] = (lit >> k) & 1 ? "163" : "0";
    return states;
}

// LEDs "Led-<name>o<k>" on the outputs 0 to count - 1 of `device`; the
// texts they should show when only the outputs in `lit` are high.
inline LedStates leds_on(CircuitText& c, const std::string& device, const std::string& name, int count, unsigned lit)
{
    for (int k = 0; k < count; ++k)
        c.led(device + "-out" + std::to_string(k), "Led-" + name + "o" + std::to_string(k));
    return led_states(name, count, lit);
}

inline void merge(LedStates& into, const LedStates& from)
{
    into.insert(from.begin(), from.end());
}

// One engine and its host connection per test.
class LogicRun : public tarnek_test::RealtimeEngineTest
{
protected:
    void start(const CircuitText& circuit)
    {
        seen.clear();
        ASSERT_TRUE(host->send(tarnek_test::start_message(circuit.text())));
    }

    // Reads frames until every LED named shows its text at once (each LED's
    // newest text counts); the texts last seen when it never happens.
    ::testing::AssertionResult ledsShow(const LedStates& wanted,
                                        std::chrono::milliseconds timeout = tarnek_test::kDeadline)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<nlohmann::json> f = host->frame(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
            if (!f)
                break;
            for (const auto& [id, record] : f->items()) {
                if (record.is_array() && record.size() == 2 && record.at(1).is_string())
                    seen[id] = record.at(1).get<std::string>();
            }
            bool all = true;
            for (const auto& [id, text] : wanted)
                all = all && seen.count(id) && seen.at(id) == text;
            if (all)
                return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const auto& [id, text] : wanted)
            failure << id << ": wanted " << text << ", saw " << (seen.count(id) ? seen.at(id) : "nothing") << "\n";
        return failure << engine->readLog().substr(0, 4000);
    }

    // Sends an update and returns the host's answer.
    std::optional<bool> update(const std::string& id, const std::string& property, const std::string& value)
    {
        if (!host->send(tarnek_test::update_message(id, property, value)))
            return std::nullopt;
        std::optional<nlohmann::json> answer = host->reply();
        if (!answer || !answer->contains("updateCmpResult"))
            return std::nullopt;
        return answer->at("updateCmpResult").get<bool>();
    }

    // The run goes on: frames keep coming with simulated time moving on.
    bool running()
    {
        std::optional<std::uint64_t> first;
        for (int i = 0; i < 50; ++i) {
            std::optional<nlohmann::json> f = host->frame();
            if (!f)
                return false;
            for (const auto& record : *f) {
                if (record.is_array() && !record.empty() && record.at(0).is_number_unsigned()) {
                    const auto t = record.at(0).get<std::uint64_t>();
                    if (first && t > *first)
                        return true;
                    if (!first)
                        first = t;
                }
            }
        }
        return false;
    }

    // The run has stopped: the stream falls quiet.
    bool stopped() { return host->drainUntilQuiet(); }

    // The newest text of every indicator seen so far.
    std::map<std::string, std::string> seen;
};

}  // namespace logic_run
