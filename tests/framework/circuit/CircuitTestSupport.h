/*
 * Builds a Circuit from circuit text and lets a test run it without the timer thread. load
 * constructs the circuit while stdout and stderr are captured into a Loaded. It then switches the
 * Simulator to manual ticks with a wall clock that always returns 1000, so the test drives each
 * step itself through runCircuit. item and wire produce the XML item lines that tests append to
 * kHeader, and QuietRun starts and stops a Simulator with its console output swallowed.
 */
#pragma once

// Builds circuits from circuit text with the console output captured, and
// runs them without the timer thread.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeParts.h"
#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "framework/Node.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"

inline const std::string kHeader =
    "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
    "reaStep=\"1000000\" animate=\"0\" >\n";

// Splits at newlines; getline stops at end of stream, so a trailing newline adds no empty last
// line ("a\n" gives just "a").
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A loaded circuit and what its construction wrote.
struct Loaded
{
    std::unique_ptr<Circuit> circuit;
    std::string out;
    std::string err;

    // The error lines of the load (the component-set reader's lines aside).
    std::vector<std::string> errors() const
    {
        std::vector<std::string> result;
        for (const std::string& line : lines_of(err)) {
            // rfind(prefix, 0) == 0 is a starts-with test, since it only tries a match at position
            // 0. Lines from the component-set reader are dropped here, so a clean load gives an
            // empty list.
            if (line.rfind("Directory does not exist", 0) == 0 || line.rfind("Cannot", 0) == 0)
                continue;
            result.push_back(line);
        }
        return result;
    }
    // Output lines that start with `prefix`.
    std::vector<std::string> outLines(const std::string& prefix) const
    {
        std::vector<std::string> result;
        for (const std::string& line : lines_of(out))
            if (line.rfind(prefix, 0) == 0)
                result.push_back(line);
        return result;
    }
    Circuit* operator->() const { return circuit.get(); }

    template <class T>
    T* get(const std::string& id) const
    {
        // Null both when no component has that id and when the component is not a T.
        return dynamic_cast<T*>(circuit->getComponent(id));
    }
};

// A circuit from text, in manual-tick mode with a fixed wall clock.
inline Loaded load(const std::string& text)
{
    Loaded loaded;
    {
        // The circuit is constructed inside both captures, so anything its constructor prints
        // lands in out and err instead of the test log; the text is read before the captures end.
        StdoutCapture out;
        StderrCapture err;
        loaded.circuit = std::make_unique<Circuit>(text);
        loaded.out = out.text();
        loaded.err = err.text();
    }
    loaded.circuit->getSimulator()->setManualTicks(true);
    // A constant wall clock keeps every time read from it at 1000 for the whole test.
    loaded.circuit->getSimulator()->setWallClock([] { return std::int64_t{1000}; });
    return loaded;
}

inline std::string item(const std::string& type, const std::string& id, const std::string& more = "")
{
    // Nothing is escaped: type, id and more are pasted in raw, so more must already be attribute
    // text that ends in a space, as in Voltage="5 V" .
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + more + "/>\n";
}

inline std::string wire(const std::string& id, const std::string& start, const std::string& end)
{
    return "<item itemtype=\"Connector\" uid=\"" + id + "\" startpinid=\"" + start + "\" endpinid=\"" + end + "\" />\n";
}

class QuietRun
{
public:
    // Keeps the Simulator without owning it, so a temporary QuietRun can start or stop a circuit's
    // simulator and be dropped at once.
    explicit QuietRun(Simulator* sim) : m_sim(sim) {}
    void start()
    {
        StdoutCapture out;
        m_sim->startSim(false);
    }
    void stop()
    {
        StdoutCapture out;
        m_sim->stopSim();
    }

private:
    Simulator* m_sim;
};
