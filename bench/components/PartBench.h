#pragma once

// A circuit built from circuit text and stepped window by window on the
// benchmark's thread (no timer thread, one window per batch), with the
// engine's console lines kept out of the benchmark's output.

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/Circuit.h"
#include "kernel/CircMatrix.h"
#include "kernel/Simulator.h"

namespace part_bench {

// One "<item" line.
inline std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

// One wire between two pins.
inline std::string wire(const std::string& from, const std::string& to)
{
    static int count = 0;
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(++count) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

class QuietConsole
{
public:
    QuietConsole() : m_old(std::cout.rdbuf(m_sink.rdbuf())) {}
    ~QuietConsole() { std::cout.rdbuf(m_old); }

private:
    std::ostringstream m_sink;
    std::streambuf* m_old;
};

class SteppedCircuit
{
public:
    explicit SteppedCircuit(const std::string& items)
    {
        QuietConsole quiet;
        m_circuit = std::make_unique<Circuit>(
            "<circuit version=\"111\" stepSize=\"1000000\" NLsteps=\"100000\" reaStep=\"1000000\" >\n" + items);
        sim()->setManualTicks(true);
        sim()->setWallClock([] { return std::int64_t{1000}; });
        sim()->startSim(false);
        sim()->runCircuit();  // the first window applies every part's values
    }

    ~SteppedCircuit()
    {
        QuietConsole quiet;
        sim()->stopSim();
        m_circuit.reset();
    }

    Simulator* sim() const { return m_circuit->getSimulator(); }
    CircMatrix& matrix() const { return *sim()->getMatrix(); }
    // The host's property update.
    bool set(const std::string& id, const std::string& property, const std::string& value)
    {
        return m_circuit->setAttribute({id, property, value}) == 1;
    }
    void window() { sim()->runCircuit(); }

private:
    std::unique_ptr<Circuit> m_circuit;
};

}  // namespace part_bench
