#pragma once

// Small stand-ins shared by the framework tests: an empty circuit built with
// its console output kept out of the test log, and a component that records
// what reaches it (alone or as a wired pair).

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

// A component that records the calls of its hooks and can hold pins.
class RecordingComponent : public Component
{
public:
    RecordingComponent(const std::string& type, const std::string& id) : Component(type, id) {}

    Pin* addPin(const std::string& name, int index)
    {
        Pin* pin = new Pin(getId() + "-" + name, index, this);
        m_pin.push_back(pin);
        return pin;
    }
    void registerEnode(eNode* node, int n) override { enodes.emplace_back(node, n); }
    void pinMessage(int code) override { messages.push_back(code); }
    void setLinkedValue(double value, int index) override { linkedValues.emplace_back(value, index); }
    std::vector<Pin*>& pinTable() { return m_pin; }

    std::vector<std::pair<eNode*, int>> enodes;
    std::vector<int> messages;
    std::vector<std::pair<double, int>> linkedValues;
};

// Two recording components "A-1" and "B-1" with one pin "0" each, the
// usual start of a wire or pin test:
//     TwoParts parts;
//     auto& [a, b, pa, pb] = parts;
struct TwoParts
{
    RecordingComponent a{"A", "A-1"};
    RecordingComponent b{"B", "B-1"};
    Pin* pa = a.addPin("0", 0);
    Pin* pb = b.addPin("0", 0);
};

// An empty circuit (and with it a Simulator, registry and set loader) for
// the length of a test, driven without its timer thread.
class CircuitTest : public ::testing::Test
{
protected:
    CircuitTest() { circuit = build(""); }

    std::unique_ptr<Circuit> build(const std::string& text)
    {
        StdoutCapture out;
        StderrCapture err;
        auto built = std::make_unique<Circuit>(text);
        built->getSimulator()->setManualTicks(true);
        built->getSimulator()->setWallClock([] { return std::int64_t{1000}; });
        return built;
    }

    Simulator* sim() const { return circuit->getSimulator(); }

    // Builds the nodes of the wired pins as a run start would.
    void createNodes()
    {
        StdoutCapture out;
        sim()->createNodes();
    }

    void startRun()
    {
        StdoutCapture out;
        sim()->startSim(false);
        ASSERT_EQ(sim()->simState(), Simulator::kRunning);
    }

    void stopRun()
    {
        StdoutCapture out;
        sim()->stopSim();
    }

    std::unique_ptr<Circuit> circuit;
};
