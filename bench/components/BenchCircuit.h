#pragma once

// A circuit built from circuit text and stepped by hand, for the component
// benchmarks: no timer thread, one step window per runCircuit() call, and
// the engine's console lines kept out of the benchmark's output.

#include <cstdint>
#include <memory>
#include <string>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "framework/Component.h"
#include "kernel/Simulator.h"

namespace bench {

// The "<circuit" header line with the given reactive step.
inline std::string header(std::uint64_t reactiveStepPs)
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
           "reaStep=\""
           + std::to_string(reactiveStepPs) + "\" animate=\"0\" >\n";
}

inline std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

inline std::string wire(const std::string& id, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"" + id + "\" startpinid=\"" + from + "\" endpinid=\"" + to + "\" />\n";
}

// A source's pin "<id>-<pin>" loaded with 1 kOhm to ground.
inline std::string load(const std::string& n, const std::string& pinId)
{
    return item("Resistor", "Resistor-" + n, "Resistance=\"1000\"") + item("Ground", "Ground-" + n)
           + wire("Connector-" + n + "a", pinId, "Resistor-" + n + "-lPin")
           + wire("Connector-" + n + "b", "Resistor-" + n + "-rPin", "Ground-" + n + "-Gnd");
}

class ManualCircuit
{
public:
    explicit ManualCircuit(const std::string& text)
    {
        StdoutCapture out;
        StderrCapture err;
        m_circuit = std::make_unique<Circuit>(text);
        sim()->setManualTicks(true);
        sim()->setWallClock([] { return std::int64_t{1000}; });  // one window per batch
    }
    ~ManualCircuit()
    {
        StdoutCapture out;
        m_circuit.reset();
    }

    Simulator* sim() const { return m_circuit->getSimulator(); }
    Circuit* circuit() const { return m_circuit.get(); }

    void start()
    {
        StdoutCapture out;
        sim()->startSim(false);
    }
    void window() { sim()->runCircuit(); }
    // The host's property update: true when the circuit applied it.
    bool set(const std::string& id, const std::string& property, const std::string& value)
    {
        return m_circuit->setAttribute({id, property, value}) == 1;
    }

private:
    std::unique_ptr<Circuit> m_circuit;
};

}  // namespace bench
