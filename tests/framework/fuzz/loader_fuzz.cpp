// libFuzzer entry: any byte string as circuit text. The load must neither
// end the process nor hang, and what it builds must start, run a window,
// stop, write its item lines and take host updates, all without a memory
// error or leak.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "kernel/Simulator.h"

namespace {

// The engine's progress and error lines would drown the fuzzer's own.
struct QuietStreams
{
    QuietStreams()
    {
        std::cout.rdbuf(nullptr);
        std::cerr.rdbuf(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QuietStreams quiet;
    std::cout.clear();
    std::cerr.clear();

    const std::string text(reinterpret_cast<const char*>(data), size);
    Circuit circuit(text);
    Simulator* sim = circuit.getSimulator();
    sim->setManualTicks(true);
    sim->setWallClock([] { return std::int64_t{1000}; });
    sim->setSpeed(0.05);  // one step window per batch
    // A huge reactive step is fine for one window; a tiny one would not
    // matter either, the batch is one window.
    sim->startSim(false);
    sim->runCircuit();

    std::vector<std::string> ids;
    for (Component* component : circuit.getComponents()) {
        component->toString();
        ids.push_back(component->getId());
    }
    for (Connector* connector : circuit.getConnectors())
        connector->toString();
    // Host updates against what was built, during the run.
    for (const std::string& id : ids) {
        circuit.setAttribute({id, "Resistance", "1 k"});
        circuit.setAttribute({id, "Voltage", "x"});
        circuit.setAttribute({id, "Down"});
    }
    sim->runCircuit();
    sim->stopSim();
    return 0;
}
