// A circuit from text run on its Simulator: node building through wires
// and a dissolved junction, the solved voltages, host updates during a
// run, run control, and the lifetime of one circuit after another.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/Eventually.h"

#include "CircuitTestSupport.h"
#include "framework/ComponentSetLoader.h"
#include "framework/ItemRegistry.h"
#include "kernel/AnalogClock.h"

namespace {

using namespace std::chrono_literals;

// 5 V source, R1 = 1 k from the source to the middle (through a junction
// of two wires, which the load dissolves), R2 = 3 k from the middle to
// ground.
const std::string kDivider =
    kHeader + item("Fixed Voltage", "Fixed Voltage-1", "Voltage=\"5 V\" ")
    + item("Resistor", "Resistor-1", "Resistance=\"1 k\" ") + item("Resistor", "Resistor-2", "Resistance=\"3 k\" ")
    + item("Ground", "Ground-1") + item("Potentiometer", "Pot-1") + item("Node", "Node-5")
    + wire("W1", "Fixed Voltage-1-outnod", "Resistor-1-lPin") + wire("W2", "Resistor-1-rPin", "Node-5-0")
    + wire("W3", "Node-5-2", "Resistor-2-lPin") + wire("W4", "Resistor-2-rPin", "Ground-1-outnod");

double middle(const Loaded& loaded)
{
    eNode* node = loaded->getPin("Resistor-2-lPin")->getNode();
    return node ? node->getVolt() : -1;
}

TEST(CircuitRunTest, DividerSolvesToTheAnalyticVoltage)
{
    Loaded loaded = load(kDivider);
    ASSERT_TRUE(loaded.errors().empty());
    QuietRun run(loaded->getSimulator());
    run.start();
    ASSERT_EQ(loaded->getSimulator()->simState(), Simulator::kRunning);
    // Three nodes: source side, middle, ground side.
    EXPECT_EQ(loaded->getSimulator()->getNodeList().size(), 3u);
    loaded->getSimulator()->runCircuit();
    // 5 V x 3k / 4k; the source pins hold their nodes through 1e9 S.
    EXPECT_NEAR(middle(loaded), 3.75, 1e-6);
    run.stop();
    EXPECT_EQ(loaded->getSimulator()->simState(), Simulator::kStopped);
    EXPECT_EQ(middle(loaded), 0);
}

TEST(CircuitRunTest, HostUpdatesDuringARunTakeEffectInTheNextWindow)
{
    Loaded loaded = load(kDivider);
    Simulator* sim = loaded->getSimulator();
    QuietRun run(sim);
    run.start();
    sim->runCircuit();

    EXPECT_EQ(loaded->setAttribute({"Resistor-2", "Resistance", "1 k"}), 1);
    EXPECT_EQ(sim->simState(), Simulator::kRunning);  // paused around the re-stamp, then resumed
    sim->runCircuit();
    EXPECT_NEAR(middle(loaded), 2.5, 1e-6);

    EXPECT_EQ(loaded->setAttribute({"Fixed Voltage-1", "Voltage", "10"}), 1);
    sim->runCircuit();
    EXPECT_NEAR(middle(loaded), 5.0, 1e-6);

    // A host pause is kept across an update.
    ASSERT_TRUE(sim->pauseSim());
    EXPECT_EQ(loaded->setAttribute({"Resistor-2", "Resistance", "3 k"}), 1);
    EXPECT_EQ(sim->simState(), Simulator::kPaused);
    sim->resumeSim();
    sim->runCircuit();
    EXPECT_NEAR(middle(loaded), 7.5, 1e-6);
    run.stop();
}

TEST(CircuitRunTest, CircuitsOneAfterAnother)
{
    Loaded first = load(kDivider);
    Circuit* firstCircuit = first.circuit.get();
    EXPECT_EQ(Circuit::self(), firstCircuit);
    EXPECT_EQ(Simulator::self(), firstCircuit->getSimulator());
    QuietRun(first->getSimulator()).start();
    first->getSimulator()->runCircuit();
    QuietRun(first->getSimulator()).stop();
    {
        StdoutCapture out;
        first.circuit.reset();  // stopped, then destroyed before the next is built
    }
    EXPECT_EQ(Circuit::self(), nullptr);
    EXPECT_EQ(Simulator::self(), nullptr);
    EXPECT_EQ(current_item_registry, nullptr);
    EXPECT_EQ(current_set_loader, nullptr);

    Loaded second = load(kDivider);
    EXPECT_EQ(Circuit::self(), second.circuit.get());
    EXPECT_EQ(current_item_registry, second->getRegistry());
    EXPECT_EQ(current_set_loader, second->getSetLoader());
    EXPECT_EQ(AnalogClock::self(), &second->getSimulator()->getClock());
    QuietRun run(second->getSimulator());
    run.start();
    second->getSimulator()->runCircuit();
    EXPECT_NEAR(middle(second), 3.75, 1e-6);
    run.stop();
}

TEST(CircuitRunTest, TwoCircuitsAliveKeepTheirOwnSets)
{
    Loaded first = load(item("Resistor", "R-1"));
    Loaded second = load(item("Resistor", "R-1") + item("Resistor", "R-2"));
    EXPECT_EQ(Circuit::self(), second.circuit.get());
    EXPECT_EQ(first->getComponents().size(), 1u);
    EXPECT_EQ(second->getComponents().size(), 2u);
    // Each pin is in its own circuit's map, even with equal ids.
    EXPECT_NE(first->getPin("R-1-lPin"), second->getPin("R-1-lPin"));
    EXPECT_EQ(first->getPin("R-1-lPin")->getComponent(), first->getComponent("R-1"));
}

TEST(CircuitRunTest, DestroyingARunningCircuitStopsItFirst)
{
    Loaded loaded = load(kDivider);
    Simulator* sim = loaded->getSimulator();
    sim->setManualTicks(false);
    {
        StdoutCapture out;
        sim->startSim(false);
    }
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > 1; }));
    StdoutCapture out;
    loaded.circuit.reset();
    EXPECT_EQ(Simulator::self(), nullptr);
}

// A host update raises the output request before the setter runs and holds
// the component's update until the value is stored: a step that looks for
// the request meanwhile (on its own thread) cannot take it, and can once
// the update is over.
TEST(CircuitRunTest, AHostUpdateHoldsItsRequestAndValueTogether)
{
    Loaded loaded = load(kDivider);
    auto* source = loaded.get<FakeSource>("Fixed Voltage-1");
    source->Component::changed = false;
    bool requestRaised = false;
    bool stepCouldTakeIt = true;
    source->onSet = [&] {
        requestRaised = source->Component::changed.load();
        std::thread([&] { stepCouldTakeIt = source->tryHoldUpdate().owns_lock(); }).join();
    };
    ASSERT_EQ(loaded->setAttribute({"Fixed Voltage-1", "Voltage", "3"}), 1);
    EXPECT_TRUE(requestRaised);
    EXPECT_FALSE(stepCouldTakeIt);

    source->onSet = nullptr;
    bool takenAfterwards = false;
    std::thread([&] { takenAfterwards = source->tryHoldUpdate().owns_lock(); }).join();
    EXPECT_TRUE(takenAfterwards);
    EXPECT_DOUBLE_EQ(source->getVoltage(), 3);
}

// The host thread updates values while the timer thread runs the steps.
// Run it under ThreadSanitizer to check the hand-over (see the report).
TEST(CircuitRunTest, HostUpdatesWhileTheTimerThreadRuns)
{
    Loaded loaded = load(kDivider);
    Simulator* sim = loaded->getSimulator();
    sim->setManualTicks(false);
    sim->setWallClock(nullptr);
    {
        StdoutCapture out;
        sim->startSim(false);
    }
    auto* source = loaded.get<FakeSource>("Fixed Voltage-1");
    auto* dial = loaded.get<FakeDial>("Pot-1");
    ASSERT_TRUE(eventually([&] { return source->applied.load() >= 1; }));

    const std::uint64_t before = sim->getSimTime();
    for (int i = 0; i < 200; ++i) {
        const std::string volts = std::to_string(1 + i % 7);
        ASSERT_EQ(loaded->setAttribute({"Fixed Voltage-1", "Voltage", volts}), 1);
        ASSERT_EQ(loaded->setAttribute({"Pot-1", "Value", volts}), 1);
        if (i % 20 == 0) {
            ASSERT_EQ(loaded->setAttribute({"Resistor-2", "Resistance", i % 40 ? "1 k" : "3 k"}), 1);
        }
        if (i % 50 == 0) {
            StdoutCapture out;
            sim->setSpeed(0.5 + i % 3);
        }
        std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(eventually([&] { return sim->getSimTime() > before && !dial->valueChanged.load(); }));
    {
        StdoutCapture out;
        sim->stopSim();
    }
    EXPECT_GT(source->applied.load(), 1);
    EXPECT_EQ(sim->simState(), Simulator::kStopped);
}

}  // namespace
