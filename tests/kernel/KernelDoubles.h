#pragma once

// Small stand-ins for what the kernel meets above it (pins wired by a
// circuit graph, components, meters, capacitors, inductors, sources) and a
// fixture that runs a Simulator without its timer thread.

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "kernel/CircuitGraph.h"
#include "kernel/SimMeter.h"
#include "kernel/SimSocket.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "kernel/eReactive.h"

// A component as its pins see it: told when one of its pins got a node.
class TestPart
{
public:
    virtual ~TestPart() = default;
    virtual void registerEnode(eNode* node, int n) { calls.emplace_back(node, n); }
    std::vector<std::pair<eNode*, int>> calls;
};

// A wired pin of the circuit graph, binding itself and its far pin to nodes
// the way the framework's pins do.
class TestPin : public ePin
{
public:
    TestPin(const std::string& id, int index, TestPart* owner) : ePin(id, index), owner(owner) {}

    ePin* getFarPin() const override { return farPin; }
    bool isBusPin() const override { return bus; }

    void registerEnode(eNode* node, int n) override
    {
        if (busy)
            return;
        busy = true;
        if (!bus)
            setNode(node);
        if (farPin && !farPin->busy) {
            farPin->busy = true;
            if (!farPin->bus) {
                farPin->setNode(node);
                n = farPin->getIndex();
            }
            if (farPin->owner)
                farPin->owner->registerEnode(node, n);
            farPin->busy = false;
        }
        busy = false;
    }

    void assignEnode(eNode* node, int n) override
    {
        if (busy)
            return;
        busy = true;
        if (!bus) {
            setNode(node);
            n = getIndex();
        }
        if (owner)
            owner->registerEnode(node, n);
        busy = false;
    }

    TestPin* farPin = nullptr;
    TestPart* owner;
    bool bus = false;
    bool busy = false;
};

// A junction: a node reaching one of its wired pins reaches all of them.
class TestJunction : public TestPart
{
public:
    void registerEnode(eNode* node, int n) override
    {
        TestPart::registerEnode(node, n);
        for (TestPin* pin : pins)
            if (pin->farPin)
                pin->registerEnode(node, n);
    }
    std::vector<TestPin*> pins;
};

// The circuit graph: pins by id, wires, and named nets (a junction whose
// pins are wired to every terminal on the net).
class TestCircuit : public CircuitGraph
{
public:
    TestPin* addPin(const std::string& id, int index = 0, TestPart* owner = nullptr)
    {
        auto pin = std::make_unique<TestPin>(id, index, owner);
        TestPin* raw = pin.get();
        m_pins[id] = std::move(pin);
        return raw;
    }

    static void wire(TestPin* a, TestPin* b)
    {
        a->farPin = b;
        b->farPin = a;
    }

    // A terminal pin on the net named `net`.
    TestPin* terminal(const std::string& id, const std::string& net)
    {
        TestPin* pin = addPin(id);
        auto& junction = m_nets[net];
        if (!junction)
            junction = std::make_unique<TestJunction>();
        TestPin* side = addPin("Node-" + net + "-" + std::to_string(junction->pins.size()),
                               static_cast<int>(junction->pins.size()), junction.get());
        junction->pins.push_back(side);
        wire(pin, side);
        return pin;
    }

    std::vector<std::string> pinIds() const override
    {
        std::vector<std::string> ids;
        for (const auto& entry : m_pins)
            ids.push_back(entry.first);
        return ids;
    }

    ePin* findPin(const std::string& id) const override
    {
        auto it = m_pins.find(id);
        return it == m_pins.end() ? nullptr : it->second.get();
    }

    TestPin* pin(const std::string& id) const { return m_pins.at(id).get(); }

private:
    std::unordered_map<std::string, std::unique_ptr<TestPin>> m_pins;
    std::map<std::string, std::unique_ptr<TestJunction>> m_nets;
};

// Injects a fixed current into the node of its pin.
class CurrentSource : public eElement
{
public:
    CurrentSource(const std::string& id, ePin* pin, double amperes) : eElement(id), amperes(amperes)
    {
        m_pins.assign(1, pin);
    }
    void stamp() override
    {
        if (eNode* node = m_pins[0]->getNode()) {
            m_pins[0]->createCurrent();
            node->stampCurrent(m_pins[0], amperes);
        }
    }
    double amperes;
};

// Adds a coupling from its pin's node toward the node of another pin: an
// off-diagonal entry with no diagonal term (one way, as controlled sources
// make).
class Coupler : public eElement
{
public:
    Coupler(const std::string& id, ePin* pin, ePin* toward, double value) : eElement(id), toward(toward), value(value)
    {
        m_pins.assign(1, pin);
    }
    void stamp() override { m_pins[0]->addCoupling(toward->getNode()->getNumber(), value); }
    ePin* toward;
    double value;
};

// Backward-Euler capacitor companion, as the capacitor components supply it.
class TestCapacitor : public eReactive
{
public:
    TestCapacitor(const std::string& id, double farads) : eReactive(id), farads(farads) {}
    double getStepRes() override { return stepSec / farads; }
    double getStepCurrent() override
    {
        ++stepCurrentCalls;
        return lastVolt * admit;
    }
    double companionCurrent() const { return curSource; }
    double stepSeconds() const { return stepSec; }
    double farads;
    int stepCurrentCalls = 0;
};

// Backward-Euler inductor companion, as the inductor component supplies it.
class TestInductor : public eReactive
{
public:
    TestInductor(const std::string& id, double henries) : eReactive(id), henries(henries) {}
    double getStepRes() override { return henries / stepSec; }
    double getStepCurrent() override
    {
        ++stepCurrentCalls;
        return curSource - lastVolt * admit;
    }
    double companionCurrent() const { return curSource; }
    double henries;
    int stepCurrentCalls = 0;
};

// Records its events in a shared log; can queue itself again or throw.
class EventProbe : public eElement
{
public:
    EventProbe(const std::string& id, std::vector<std::string>* log) : eElement(id), log(log) {}
    void runEvent() override
    {
        ++runs;
        if (log)
            log->push_back(getId());
        if (onEvent)
            onEvent(*this);
    }
    std::vector<std::string>* log;
    std::function<void(EventProbe&)> onEvent;
    int runs = 0;
};

// An output element whose state text tells how often it was sampled.
class TestLed : public eElement
{
public:
    explicit TestLed(const std::string& id) : eElement(id) {}
    std::string getStateText() override { return "on" + std::to_string(++samples); }
    int samples = 0;
};

// A meter with one record, sampled at every output.
class TestMeter : public SimMeter
{
public:
    explicit TestMeter(const std::string& name) : data(name, 100000) {}
    void sample(std::uint64_t time) override
    {
        ++samples;
        data.ring.push(MeterSample{time, static_cast<double>(samples)});
    }
    MeterDataMap getData() override { return {{data.name, &data}}; }
    MeterData data;
    int samples = 0;
};

class TestSocket : public SimSocket
{
public:
    void refreshConnections(int flag) override { flags.push_back(flag); }
    std::vector<int> flags;
};

// A non-linear element: joins its node's non-linear list and, for its first
// `failures` evaluations, finds its operating point still moving (clears the
// converged flag and stamps a new current, which changes the node voltage).
class NonLinearDouble : public eElement
{
public:
    NonLinearDouble(const std::string& id, ePin* pin, int failures) : eElement(id), failures(failures)
    {
        m_pins.assign(1, pin);
    }
    void stamp() override
    {
        eNode* node = m_pins[0]->getNode();
        node->addNonLinear(this);
        m_pins[0]->createCurrent();
        node->stampCurrent(m_pins[0], amperes);
    }
    void voltChanged() override
    {
        ++calls;
        if (calls > failures)
            return;
        Simulator::self()->setConverged(false);
        amperes = amperes == 1.0 ? 2.0 : 1.0;
        m_pins[0]->getNode()->stampCurrent(m_pins[0], amperes);
    }
    int failures;
    int calls = 0;
    double amperes = 1.0;
};

class CountingUpdatable : public Updatable
{
public:
    void updateStep() override
    {
        ++calls;
        if (onStep)
            onStep();
    }
    int calls = 0;
    std::function<void()> onStep;
};

// A Simulator driven by the test's thread: no timer thread, a wall clock the
// test sets (so pacing never depends on machine speed), and the console
// output kept out of the test log.
class KernelTest : public ::testing::Test
{
protected:
    KernelTest() : ground("")
    {
        sim = std::make_unique<Simulator>();
        sim->setManualTicks(true);
        sim->setCircuitGraph(&circuit);
        sim->setWallClock([this] { return wallMs; });
    }

    ~KernelTest() override { sim.reset(); }

    // A terminal on the reference node (outside the graph, never rebound).
    ePin* groundPin(const std::string& id)
    {
        groundPins.push_back(std::make_unique<ePin>(id, 1));
        groundPins.back()->setNode(&ground);
        return groundPins.back().get();
    }

    void start()
    {
        sim->startSim(false);
        ASSERT_EQ(sim->simState(), Simulator::kRunning);
    }

    // Runs batches until simulated time reaches `time`.
    void runUntil(std::uint64_t time, int maxBatches = 100000)
    {
        for (int i = 0; i < maxBatches && sim->getSimTime() < time; ++i)
            sim->runCircuit();
        ASSERT_GE(sim->getSimTime(), time);
    }

    eNode* nodeOf(ePin* pin) const { return pin->getNode(); }

    StdoutCapture out;
    std::int64_t wallMs = 1000;
    eNode ground;
    TestCircuit circuit;
    std::vector<std::unique_ptr<ePin>> groundPins;
    std::unique_ptr<Simulator> sim;
};
