// Loading circuit texts, in wall-clock milliseconds per load (the load
// alone: building the Circuit before it and freeing it after are not
// timed).
//
//   BM_LoadRefusedFanOut  one "Subcircuit" item whose files fan out eight
//                         levels deep, eight wide: the load passes its
//                         budget of components built through subcircuits,
//                         and the item is refused and freed whole. Its data
//                         folder is written to a temporary folder and taken
//                         as the application's, as the engine's would be.
//   BM_LoadFlatCircuit    a flat circuit of 63,000 items and 45,000 wires:
//                         9,000 times a chain R-R-G and a chain R-R-R-G.
//
// Refusing the tree should cost well under loading the flat circuit: run
// both in one run to compare them on the same machine.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "BenchCircuit.h"
#include "DrivenWindows.h"
#include "common/PackageFiles.h"
#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "framework/ComponentSetLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFanLevels = 8;
constexpr int kFanOut = 8;
constexpr int kFlatUnits = 9000;

// A data folder holding the fan-out tree and the set file that lists it,
// removed with the object.
class FanOutData
{
public:
    FanOutData() : m_folder(fs::temp_directory_path() / ("tarnek-bench-fan-" + std::to_string(::getpid())))
    {
        m_setFile = package_files::write_file(
            data() / "fan.xml",
            package_files::set_file(package_files::write_fan_out_tree(data(), kFanLevels, kFanOut)));
    }
    ~FanOutData()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    FanOutData(const FanOutData&) = delete;
    FanOutData& operator=(const FanOutData&) = delete;

    fs::path data() const { return m_folder / "data"; }
    const fs::path& setFile() const { return m_setFile; }

private:
    fs::path m_folder;
    fs::path m_setFile;
};

// An empty circuit (its console lines kept quiet) that reads its
// subcircuits from the folder.
std::unique_ptr<Circuit> empty_circuit(const FanOutData* fan)
{
    StdoutCapture out;
    StderrCapture err;
    auto circuit = std::make_unique<Circuit>("");
    if (fan) {
        // Set by every Circuit built: the engine's would be beside it.
        data_folder = fan->data().u8string();
        circuit->getSetLoader()->loadSetFile(fan->setFile().u8string());
    }
    return circuit;
}

// Times loading the text into a fresh circuit; `check` judges the loaded
// circuit and the load's error lines, and fails the benchmark with its
// text when it gives one.
template <class Check>
void time_loads(benchmark::State& state, const std::string& text, const FanOutData* fan, Check check)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Circuit> circuit = empty_circuit(fan);
        StdoutCapture out;
        StderrCapture err;
        state.ResumeTiming();
        circuit->parseCircuitText(text);
        state.PauseTiming();
        const std::string failure = check(*circuit, err.text());
        circuit.reset();
        state.ResumeTiming();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
}

void BM_LoadRefusedFanOut(benchmark::State& state)
{
    const FanOutData fan;
    const std::string text = bench::header(1000000) + bench::item("Subcircuit", "F1-1");
    time_loads(state, text, &fan, [](const Circuit& circuit, const std::string& errors) {
        const std::string refusal =
            "SubCircuit::construct: F1: F1-1 would build more than 50000 components through subcircuits in one "
            "circuit load\nERROR Creating Component: Subcircuit F1-1\n";
        if (errors.find(refusal) == std::string::npos || !circuit.getComponents().empty())
            return "the fan-out tree was not refused: " + errors.substr(0, 500);
        return std::string();
    });
}
BENCHMARK(BM_LoadRefusedFanOut)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Chains R-R-G and R-R-R-G, `units` of each: 7 items and 5 wires a unit.
std::string flat_circuit(int units)
{
    std::string text = bench::header(1000000);
    bench::Wires wire;
    auto chain = [&](const std::string& name, int resistors) {
        for (int k = 0; k < resistors; ++k)
            text += bench::item("Resistor", "Resistor-" + name + "r" + std::to_string(k), "Resistance=\"1000\"");
        text += bench::item("Ground", "Ground-" + name);
        for (int k = 1; k < resistors; ++k)
            text += wire("Resistor-" + name + "r" + std::to_string(k - 1) + "-rPin",
                         "Resistor-" + name + "r" + std::to_string(k) + "-lPin");
        text += wire("Resistor-" + name + "r" + std::to_string(resistors - 1) + "-rPin", "Ground-" + name + "-Gnd");
    };
    for (int u = 0; u < units; ++u) {
        chain(std::to_string(u) + "a", 2);
        chain(std::to_string(u) + "b", 3);
    }
    return text;
}

void BM_LoadFlatCircuit(benchmark::State& state)
{
    const std::string text = flat_circuit(kFlatUnits);
    time_loads(state, text, nullptr, [](const Circuit& circuit, const std::string& errors) {
        if (circuit.getComponents().size() != 7u * kFlatUnits || circuit.getConnectors().size() != 5u * kFlatUnits)
            return "the flat circuit did not load whole: " + errors.substr(0, 500);
        return std::string();
    });
}
BENCHMARK(BM_LoadFlatCircuit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
