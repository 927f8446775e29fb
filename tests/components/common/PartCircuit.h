#pragma once

// A circuit built from circuit text for component tests, run without the
// timer thread: the test drives step windows itself and reads node voltages,
// so results never depend on machine speed. Console output is kept out of
// the test log.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "properties/comProperty.h"

namespace part_test {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// One "<item" line of a component.
inline std::string item(const std::string& type, const std::string& id, const Attributes& attributes = {})
{
    std::string line = "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" ";
    for (const auto& [name, value] : attributes)
        line += name + "=\"" + value + "\" ";
    return line + "/>\n";
}

// Property updates as a test case prints them: Temp="30" Force_N="0".
template <class Updates>
std::string updates_text(const Updates& updates)
{
    std::string text;
    for (const auto& [property, value] : updates)
        text += (text.empty() ? "" : " ") + std::string(property) + "=\"" + value + "\"";
    return text;
}

// One wire between two pins.
inline std::string wire(const std::string& from, const std::string& to)
{
    static int count = 0;
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(++count) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

inline std::string header(const std::string& extra = "")
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
           "reaStep=\"1000000\" animate=\"0\" "
           + extra + " >\n";
}

class PartCircuit
{
public:
    explicit PartCircuit(const std::string& items, const std::string& headerExtra = "")
    {
        StdoutCapture out;
        StderrCapture err;
        m_circuit = std::make_unique<Circuit>(header(headerExtra) + items);
        sim()->setManualTicks(true);
        sim()->setWallClock([] { return std::int64_t{1000}; });  // one window per batch
        m_loadErrors = err.text();
    }

    ~PartCircuit()
    {
        StdoutCapture out;
        m_circuit.reset();
    }

    Circuit* circuit() const { return m_circuit.get(); }
    Simulator* sim() const { return m_circuit->getSimulator(); }
    const std::string& loadErrors() const { return m_loadErrors; }

    template <class T = Component>
    T* get(const std::string& id) const
    {
        T* component = dynamic_cast<T*>(m_circuit->getComponent(id));
        EXPECT_NE(component, nullptr) << "no component " << id << " of that class";
        return component;
    }

    void start()
    {
        StdoutCapture out;
        sim()->startSim(false);
        ASSERT_EQ(sim()->simState(), Simulator::kRunning);
    }

    // Runs `count` step windows.
    void windows(int count = 1)
    {
        StdoutCapture out;
        for (int i = 0; i < count; ++i)
            sim()->runCircuit();
    }

    void stop()
    {
        StdoutCapture out;
        sim()->stopSim();
    }

    // The host's property update: true when the circuit applied it.
    bool set(const std::string& id, const std::string& property, const std::string& value)
    {
        return m_circuit->setAttribute({id, property, value}) == 1;
    }

    // A numeric property's value, in base units.
    double value(const std::string& id, const std::string& property) const
    {
        comProperty* p = m_circuit->getComponent(id)->getProperty(property);
        EXPECT_NE(p, nullptr) << id << " has no property " << property;
        return p ? p->getValue() : 0.0;
    }

    // The property's value text.
    std::string prop(const std::string& id, const std::string& property) const
    {
        comProperty* p = m_circuit->getComponent(id)->getProperty(property);
        EXPECT_NE(p, nullptr) << id << " has no property " << property;
        return p ? p->getValStr() : std::string();
    }

    // Voltage of the node that holds the pin; 0 for a pin without a node.
    double volt(const std::string& pinId) const
    {
        Pin* pin = m_circuit->getPin(pinId);
        EXPECT_NE(pin, nullptr) << "no pin " << pinId;
        return pin && pin->getNode() ? pin->getNode()->getVolt() : 0.0;
    }

    eNode* node(const std::string& pinId) const
    {
        Pin* pin = m_circuit->getPin(pinId);
        return pin ? pin->getNode() : nullptr;
    }

private:
    std::unique_ptr<Circuit> m_circuit;
    std::string m_loadErrors;
};

}  // namespace part_test
