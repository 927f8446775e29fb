// Host updates while a run goes on with its own timer thread and step tasks,
// and a reader that copies the rings the way the result pump does. Built
// with ThreadSanitizer, this is where a value shared between the host
// thread and the step without an atomic or a hand-over would show.
//
// Only values are asserted: the run is awaited with a generous time-out,
// never timed.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include <gtest/gtest.h>

#include "common/Eventually.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/Ammeter.h"
#include "components/outputs/Probe.h"
#include "components/passive/Battery.h"
#include "components/passive/FixedVolt.h"
#include "components/passive/Rail.h"
#include "components/passive/Resistor.h"
#include "kernel/SimSnapshot.h"

namespace {

using namespace std::chrono_literals;
using namespace part_test;

// The component of that id and class (a probe may share its id).
template <class T>
T* find(const Circuit& circuit, const std::string& id)
{
    for (Component* component : circuit.getComponents())
        if (auto* found = dynamic_cast<T*>(component); found && component->getId() == id)
            return found;
    ADD_FAILURE() << "no " << id;
    return nullptr;
}

std::string busy_circuit()
{
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Wire", "Wire-1") + item("Resistor", "Resistor-1")
           + item("Ground", "Ground-1") + item("Battery", "Battery-1") + item("Resistor", "Resistor-2")
           + item("Ground", "Ground-2") + item("Fixed Voltage", "Fixed-1") + item("Resistor", "Resistor-3")
           + item("Ground", "Ground-3") + item("Ammeter", "Ammeter-1")
           + item("Probe", "Resistor-1", {{"voltMes", "lPin"}}) + wire("Rail-1-outnod", "Wire-1-lPin")
           + wire("Wire-1-rPin", "Resistor-1-lPin") + wire("Resistor-1-rPin", "Ground-1-Gnd")
           + wire("Battery-1-lPin", "Resistor-2-lPin") + wire("Resistor-2-rPin", "Ground-2-Gnd")
           + wire("Battery-1-rPin", "Resistor-2-rPin") + wire("Fixed-1-outnod", "Resistor-3-lPin")
           + wire("Resistor-3-rPin", "Ground-3-Gnd");
}

TEST(RunUpdates, HostUpdatesDuringARunWithAPumpReadingTheRings)
{
    // No console capture here: the Simulator's threads may write to the
    // console while the test thread does, which a captured stream does not
    // take from several threads.
    auto circuit = std::make_unique<Circuit>(header() + busy_circuit());
    Simulator* sim = circuit->getSimulator();
    sim->startSim(false);  // with its timer thread

    // The pump's part: copy the new ring entries under the output lock.
    std::atomic<bool> reading{true};
    std::atomic<std::size_t> copied{0};
    std::thread reader([&] {
        std::unordered_map<const void*, std::uint64_t> cursors;
        while (reading) {
            {
                std::lock_guard<std::mutex> lock(sim->getOutputMutex());
                const SimSnapshot snapshot = sim->getSnapshot();
                for (MeterData* record : *snapshot.meters)
                    copied += record->ring.readSince(cursors[record]).size();
            }
            std::this_thread::sleep_for(1ms);
        }
    });

    const auto set = [&](const char* id, const char* property, const std::string& value) {
        return circuit->setAttribute({id, property, value}) == 1;
    };
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(1 + i % 7);
        EXPECT_TRUE(set("Resistor-1", "Resistance", n + "00"));
        EXPECT_TRUE(set("Battery-1", "Voltage", n));
        EXPECT_TRUE(set("Battery-1", "Resistance", "0.00" + n));
        EXPECT_TRUE(set("Fixed-1", "Voltage", n));
        EXPECT_TRUE(set("Fixed-1", "Out", i % 2 ? "true" : "false"));
        EXPECT_TRUE(set("Ammeter-1", "Speed", n));
        if (i % 20 == 0) {
            EXPECT_TRUE(set("Rail-1", "Voltage", n));
            EXPECT_TRUE(set("Resistor-1", "voltMes", "rPin" + n));
            EXPECT_TRUE(set("Ammeter-1", "Vcrit", std::to_string(1000 + i)));
        }
        std::this_thread::yield();
    }

    // The run went on throughout: wait until it has gone a good way further.
    const std::uint64_t reached = sim->getSimTime();
    EXPECT_TRUE(eventually([&] { return sim->getSimTime() >= reached + 10 * sim->getReactiveStep(); }));
    EXPECT_EQ(sim->getErrorCode(), Simulator::kErrorNone);

    sim->stopSim();
    reading = false;
    reader.join();
    EXPECT_GT(copied.load(), 0u);

    // The last values set are the ones kept (i = 199 and, for the rail, 180).
    EXPECT_DOUBLE_EQ(find<Resistor>(*circuit, "Resistor-1")->getRes(), 400.0);
    EXPECT_DOUBLE_EQ(find<Battery>(*circuit, "Battery-1")->getVoltage(), 4.0);
    EXPECT_DOUBLE_EQ(find<FixedVolt>(*circuit, "Fixed-1")->getVoltage(), 4.0);
    EXPECT_DOUBLE_EQ(find<Rail>(*circuit, "Rail-1")->getVoltage(), 6.0);
    circuit.reset();
}

}  // namespace
