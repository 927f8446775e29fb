#pragma once

// Shared by the end-to-end tests of host-operated and connecting parts: a
// circuit text put together item by item, and a fixture with the engine,
// the host's connection and the few exchanges those tests repeat.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/EngineProcess.h"
#include "support/RealtimeEngineTest.h"
#include "support/RealtimeHost.h"

namespace host_run {

class CircuitText
{
public:
    // The header with the reactive step and, when given, the host's speed
    // setting.
    explicit CircuitText(std::uint64_t reactiveStepPs = 1000000, std::optional<int> speed = std::nullopt)
        : m_header(tarnek_test::circuit_header(reactiveStepPs, speed))
    {
    }

    CircuitText& item(const std::string& type, const std::string& id, const std::string& attributes = "")
    {
        m_text += tarnek_test::circuit_item(type, id, attributes);
        return *this;
    }
    CircuitText& wire(const std::string& from, const std::string& to)
    {
        m_text += tarnek_test::circuit_wire("Connector-" + std::to_string(++m_wires), from, to);
        return *this;
    }
    // A rail "Rail-<n>" of `volts` on the pin.
    CircuitText& rail(const std::string& n, const std::string& volts, const std::string& pin)
    {
        return item("Rail", "Rail-" + n, "Voltage=\"" + volts + "\"").wire("Rail-" + n + "-outnod", pin);
    }
    // From the pin, 1 kOhm "Resistor-<n>" and the red LED "Led-<n>" to
    // ground: "83" while the pin is at 5 V, "0" while it is open.
    CircuitText& lamp(const std::string& n, const std::string& pin)
    {
        return item("Resistor", "Resistor-" + n, "Resistance=\"1 k\"")
            .item("Led", "Led-" + n, "Color=\"Red\"")
            .item("Ground", "Ground-" + n)
            .wire(pin, "Resistor-" + n + "-lPin")
            .wire("Resistor-" + n + "-rPin", "Led-" + n + "-lPin")
            .wire("Led-" + n + "-rPin", "Ground-" + n + "-Gnd");
    }
    // From the pin, 1 kOhm "Resistor-<n>" to ground, its upper pin probed
    // (record "Resistor-<n>-lPin").
    CircuitText& load(const std::string& n, const std::string& pin)
    {
        const std::string r = "Resistor-" + n;
        return item("Resistor", r, "Resistance=\"1 k\"")
            .item("Ground", "Ground-" + n)
            .item("Probe", r, "voltMes=\"lPin\"")
            .wire(pin, r + "-lPin")
            .wire(r + "-rPin", "Ground-" + n + "-Gnd");
    }
    // The tunnel "Tunnel-<n>", named unless the name is empty.
    CircuitText& tunnel(const std::string& n, const std::string& name)
    {
        return item("Tunnel", "Tunnel-" + n, name.empty() ? "" : "Name=\"" + name + "\"");
    }
    // The contact `id` (of `type`) between a 5 V rail and the lamp, both
    // numbered `n`.
    CircuitText& stage(const std::string& type, const std::string& id, const std::string& n,
                       const std::string& attributes = "")
    {
        return item(type, id, attributes).rail(n, "5", id + "-pinP0").lamp(n, id + "-switch0pinN");
    }
    std::string text() const { return m_header + m_text; }

private:
    std::string m_header;
    std::string m_text;
    int m_wires = 0;
};

class HostRunTest : public tarnek_test::RealtimeEngineTest
{
protected:
    void start(const CircuitText& circuit) { ASSERT_TRUE(host->send(tarnek_test::start_message(circuit.text()))); }

    // The update's answer.
    std::optional<nlohmann::json> update(const std::string& id, const std::string& property,
                                         const std::string& value = "")
    {
        if (!host->send(tarnek_test::update_message(id, property, value)))
            return std::nullopt;
        return host->reply();
    }

    // The stream of a stopped run ends, and stays silent.
    void expectStreamEnds()
    {
        EXPECT_TRUE(host->drainUntilQuiet()) << "frames went on";
        EXPECT_TRUE(host->quietFor(std::chrono::milliseconds(300)));
    }

    const nlohmann::json yes = nlohmann::json({{"updateCmpResult", true}});
    const nlohmann::json no = nlohmann::json({{"updateCmpResult", false}});
};

}  // namespace host_run
