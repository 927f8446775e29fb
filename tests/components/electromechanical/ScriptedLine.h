#pragma once

// The other end of a sensor's line in the sensor tests: a small element with
// one digital pin "<id>-pin" that drives the line low and lets it go (or
// drives it high) at given simulated times, and records every level change
// of the line (against 2.5 V) with its exact time. Run windows with
// run_until; read the record with levelAt and edgesAfter.

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ContactTestSupport.h"
#include "framework/IoPin.h"
#include "kernel/Simulator.h"

namespace line_test {

// Simulated picoseconds.
constexpr std::uint64_t kUs = 1000000;
constexpr std::uint64_t kMs = 1000 * kUs;

class ScriptedLine : public Component, public eElement
{
public:
    // `mode`: IoPin::openCo (pulls low, releases to whatever pulls the line
    // up; released at the start), IoPin::output (drives 0 V and `high`
    // volts; low at the start) or IoPin::input (only listens).
    ScriptedLine(const std::string& id, int mode, double high = 5.0)
        : Component("ScriptedLine", id), eElement(id + "-script")
    {
        m_pin.push_back(m_line = new IoPin(id + "-pin", 0, this, mode));
        m_line->setOutHighV(high);
    }

    // Drives the line low (true: releases it or drives it high) at `time`;
    // between the windows of a run too.
    void at(std::uint64_t time, bool high)
    {
        m_steps.emplace(time, high);
        Simulator* sim = Simulator::self();
        if (sim && sim->simState() > Simulator::kStopped) {
            sim->cancelEvent(this);
            queueNext();
        }
    }
    void low(std::uint64_t time) { at(time, false); }
    void release(std::uint64_t time) { at(time, true); }
    // A low pulse of `length` from `time`.
    void pulse(std::uint64_t time, std::uint64_t length)
    {
        low(time);
        release(time + length);
    }

    IoPin* pin() const { return m_line; }

    void stamp() override
    {
        m_line->setOutState(m_line->getPinMode() == IoPin::openCo);
        m_line->watchNode(this, true);
        m_record.clear();
        m_record.emplace(0, false);
        queueNext();
    }

    void runEvent() override
    {
        const std::uint64_t now = Simulator::self()->getSimTime();
        while (!m_steps.empty() && m_steps.begin()->first <= now) {
            m_line->setOutState(m_steps.begin()->second);
            m_steps.erase(m_steps.begin());
        }
        queueNext();
    }

    void voltChanged() override
    {
        const bool high = m_line->getVolt() > 2.5;
        const std::uint64_t now = Simulator::self()->getSimTime();
        if (high != std::prev(m_record.end())->second)
            m_record[now] = high;
        m_lastVolt = m_line->getVolt();
    }

    // The line's level at `time` (low before the first change).
    bool levelAt(std::uint64_t time) const { return std::prev(m_record.upper_bound(time))->second; }
    // The times of the level changes after `time`, each with the new level.
    std::vector<std::pair<std::uint64_t, bool>> edgesAfter(std::uint64_t time) const
    {
        return {m_record.upper_bound(time), m_record.end()};
    }
    // The line's voltage at its last change.
    double lastVolt() const { return m_lastVolt; }

private:
    void queueNext()
    {
        Simulator* sim = Simulator::self();
        if (m_steps.empty())
            return;
        const std::uint64_t time = m_steps.begin()->first;
        const std::uint64_t now = sim->getSimTime();
        sim->addEvent(time > now ? time - now : 0, this);
    }

    IoPin* m_line = nullptr;
    std::multimap<std::uint64_t, bool> m_steps;
    std::map<std::uint64_t, bool> m_record;
    double m_lastVolt = 0;
};

// Circuit text that joins the pins into one line through tunnels named
// `name` (a pin takes one wire only), with one more tunnel of that name
// left free for a scripted line (line_on).
inline std::string line_text(const std::string& name, const std::vector<std::string>& pins)
{
    std::string text = part_test::item("Tunnel", "Tunnel-" + name + "-free", {{"Name", name}});
    for (std::size_t k = 0; k < pins.size(); ++k) {
        const std::string tunnel = "Tunnel-" + name + "-" + std::to_string(k);
        text += part_test::item("Tunnel", tunnel, {{"Name", name}}) + part_test::wire(pins[k], tunnel + "-pin");
    }
    return text;
}

// A scripted line wired to the pin of that id (a pin with no wire yet).
inline std::unique_ptr<ScriptedLine> line_on_pin(part_test::PartCircuit& c, const std::string& pinId,
                                                 const std::string& id, int mode, double high = 5.0)
{
    auto line = std::make_unique<ScriptedLine>(id, mode, high);
    contact_test::join(c.circuit(), line->pin(), c.circuit()->getPin(pinId));
    return line;
}

// A scripted line on the line of that name (line_text).
inline std::unique_ptr<ScriptedLine> line_on(part_test::PartCircuit& c, const std::string& name, const std::string& id,
                                             int mode)
{
    return line_on_pin(c, "Tunnel-" + name + "-free-pin", id, mode);
}

// Runs step windows until the simulated time reaches `time`; returns what
// the run wrote to standard output.
inline std::string run_until(part_test::PartCircuit& c, std::uint64_t time)
{
    StdoutCapture out;
    while (c.sim()->getSimTime() < time)
        c.sim()->runCircuit();
    return out.text();
}

}  // namespace line_test
