#pragma once

// Shared by the tests of the diac, the thyristor and the triac: their
// circuits, a harness that evaluates a device's switching rule on node
// voltages set by hand, and the exact solution of a conducting junction in
// series with resistances.

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "components/active/ActiveTestSupport.h"
#include "components/active/SwitchedElement.h"
#include "components/common/PartCircuit.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"

namespace switched_test {

// A rail of `volts` through `ohms` into "<id>-lPin"; "<id>-rPin" grounded;
// with `gateVolts`, a gate rail "Gate" through 220 Ohm into "<id>-gPin".
inline std::string stage(const std::string& type, const std::string& volts, const std::string& ohms,
                         const char* gateVolts = nullptr, const part_test::Attributes& device = {})
{
    using part_test::item;
    using part_test::wire;
    std::string text = item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Resistor", "R-1", {{"Resistance", ohms}})
                       + item(type, "X-1", device) + item("Ground", "Ground-1") + wire("Rail-1-outnod", "R-1-lPin")
                       + wire("R-1-rPin", "X-1-lPin") + wire("X-1-rPin", "Ground-1-Gnd");
    if (gateVolts) {
        text += item("Rail", "Gate", {{"Voltage", gateVolts}}) + item("Resistor", "Rg", {{"Resistance", "220"}})
                + wire("Gate-outnod", "Rg-lPin") + wire("Rg-rPin", "X-1-gPin");
    }
    return text;
}

// The voltage across a conducting device of a rail of `volts` through
// `ohms`: a junction of "Diode Default" in series with `onOhms`.
inline double conducting(double volts, double ohms, double onOhms)
{
    return active_test::Junction{active_test::kDefaultIs, 2, 0, onOhms}.across(volts, ohms, false);
}

// The voltage across a device that is off: its pins see `offOhms`.
inline double blocking(double volts, double ohms, double offOhms)
{
    return volts * offOhms / (offOhms + ohms);
}

// One step of a gated device's rails and the state it must reach.
struct GateStep
{
    const char* rail;  // V, the supply through 470 Ohm
    const char* gate;  // V, the gate rail through 220 Ohm
    bool on;
};

// Steps the rails of a gated device (its stage from 12 V through 470 Ohm)
// and checks its state and the voltage across it, on (a junction and
// `onOhms`) or off (1 MOhm), within the junction's 2 mV.
inline void expect_gate_steps(const char* type, double onOhms, std::initializer_list<GateStep> steps)
{
    part_test::PartCircuit c(stage(type, "12", "470", "0"));
    auto* device = c.get<SwitchedElement>("X-1");
    c.start();
    for (const GateStep& step : steps) {
        ASSERT_TRUE(c.set("Rail-1", "Voltage", step.rail));
        ASSERT_TRUE(c.set("Gate", "Voltage", step.gate));
        c.windows(3);
        const double volts = std::stod(step.rail);
        EXPECT_EQ(device->isOn(), step.on) << step.rail << " V, gate " << step.gate << " V";
        EXPECT_NEAR(c.volt("X-1-lPin"), step.on ? conducting(volts, 470, onOhms) : blocking(volts, 470, 1e6), 2e-3)
            << step.rail << " V, gate " << step.gate << " V";
    }
}

// A started circuit of the device "X-1", whose rule is evaluated by hand.
template <class Device>
class RuleHarness : public ::testing::Test
{
protected:
    explicit RuleHarness(const std::string& circuit) : c(circuit) {}

    void SetUp() override
    {
        c.start();
        device = c.get<Device>("X-1");
    }

    // Sets the pins' node voltages (by pin suffix) and the mid node's, as a
    // solve would leave them, and evaluates once; true when the evaluation
    // asked the settle loop for another pass.
    bool evaluate(std::initializer_list<std::pair<const char*, double>> pins, double mid)
    {
        setVolts(pins, mid);
        c.sim()->setConverged(true);
        device->voltChanged();
        return !c.sim()->isConverged();
    }

    void setVolts(std::initializer_list<std::pair<const char*, double>> pins, double mid)
    {
        for (const auto& [suffix, volts] : pins)
            c.node(std::string("X-1") + suffix)->setVolt(volts);
        device->getMidNode()->setVolt(mid);
    }

    part_test::PartCircuit c;
    Device* device = nullptr;
};

}  // namespace switched_test
