// Data folders that a careless or hostile user may hand the engine: XML
// files nested a million levels deep, and subcircuit files that fan out to
// millions of leaves. The engine refuses what passes its limits with the
// usual log lines, stays up and small, answers the next message, and runs
// the rest of the circuit and the circuits after it.
//
// The engine runs as a copy whose data folder holds the test's files.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/NestedXml.h"
#include "common/PackageFiles.h"
#include "integration/HostRun.h"

namespace {

using namespace tarnek_test;
using namespace package_files;
using host_run::CircuitText;
using nested_xml::nested;
namespace fs = std::filesystem;

constexpr int kMillionLevels = 1000000;

fs::path data_folder(const fs::path& run)
{
    return run / "bin" / "data";
}

class DataFileLimits : public host_run::HostRunTest
{
protected:
    fs::path data() const { return engine->executable().parent_path() / "data"; }

    // After the items, a 5 V rail on 1 kOhm "Resistor-<n>" to ground, its
    // upper pin probed: the run streams.
    static CircuitText& streaming(CircuitText& circuit, const std::string& n)
    {
        return circuit.item("Rail", "Rail-" + n, "Voltage=\"5\"").load(n, "Rail-" + n + "-outnod");
    }

    // The circuit runs: a frame of its probe comes, and the engine answers
    // an update.
    void expectRuns(const std::string& n)
    {
        const std::string record = "Resistor-" + n + "-lPin";
        EXPECT_TRUE(host->frameWhere([&](const nlohmann::json& frame) { return frame.contains(record); }))
            << engine->readLog();
        EXPECT_EQ(update("Resistor-" + n, "Resistance", "2 k"), yes);
    }

    bool logHas(const std::string& text) const { return engine->readLog().find(text) != std::string::npos; }
};

void write_deep_package(const fs::path& run)
{
    write_file(data_folder(run) / "pk" / "deep.package", nested("packageB", kMillionLevels));
}

class DeepPackageFile : public DataFileLimits
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_deep_package); }
};

TEST_F(DeepPackageFile, IsRefusedAndTheCircuitRuns)
{
    CircuitText circuit;
    circuit.item("Package", "Package-1", "Package_File=\"data/pk/deep.package\"");
    start(streaming(circuit, "1"));
    expectRuns("1");
    const std::string path = (data() / "pk" / "deep.package").string();
    EXPECT_TRUE(logHas("Chip::initChip: Cannot read file:\n" + path
                       + "\nError: Error parsing Element.\nChip::initChip: Error: Not a valid Package file: " + path
                       + "\n"))
        << engine->readLog();

    // Named again by the host, while the circuit runs.
    EXPECT_EQ(update("Package-1", "Package_File", "data/pk/deep.package"), yes);
    CircuitText next;
    start(streaming(next, "2"));
    expectRuns("2");
}

// A set file nested a million levels deep sorts before a good one, which
// lists a subcircuit.
void write_deep_set_file(const fs::path& run)
{
    const fs::path data = data_folder(run);
    write_file(data / "a-deep.xml", nested("itemlib", kMillionLevels));
    write_subcircuit(data / "subs", "Divider", divider_package(), subcircuit_file(divider_items()));
    write_file(data / "good.xml", set_file(item_set("subs", {"Divider"})));
}

class DeepSetFile : public DataFileLimits
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_deep_set_file); }
};

TEST_F(DeepSetFile, IsRefusedAtEveryStartAndTheOtherSetsLoad)
{
    // Every start reads the set files again.
    for (const std::string n : {"1", "2"}) {
        CircuitText circuit;
        circuit.item("Subcircuit", "Divider-" + n);
        start(streaming(circuit, n));
        expectRuns(n);
    }
    std::istringstream log(engine->readLog());
    int refusals = 0;
    int dividers = 0;
    const std::string refusal = "Cannot read file " + (data() / "a-deep.xml").string() + ": Error parsing Element.";
    for (std::string line; std::getline(log, line);) {
        refusals += line == refusal;
        dividers += line.rfind("Creating Component: Subcircuit Divider-", 0) == 0;
    }
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(dividers, 2);
}

// Eight levels of eight: 8^7 leaves.
void write_fan_out(const fs::path& run)
{
    const fs::path data = data_folder(run);
    write_file(data / "fan.xml", set_file(write_fan_out_tree(data, 8, 8)));
}

class FanningOutSubcircuits : public DataFileLimits
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_fan_out); }
};

TEST_F(FanningOutSubcircuits, AreLeftOutAndTheEngineStaysSmallAndServes)
{
    // The load builds the tree up to the budget and frees it before the run
    // starts: about a second on an idle machine, well within the frame's
    // usual deadline.
    CircuitText circuit;
    circuit.item("Subcircuit", "F1-1");
    start(streaming(circuit, "1"));
    expectRuns("1");
    EXPECT_TRUE(
        logHas("SubCircuit::construct: F1: F1-1 would build more than 50000 components through "
               "subcircuits in one circuit load\nERROR Creating Component: Subcircuit F1-1\n"))
        << engine->readLog();
    const std::optional<std::size_t> peak = engine->peakResidentBytes();
    ASSERT_TRUE(peak);
    EXPECT_LT(*peak, std::size_t{256} << 20);

    CircuitText next;
    start(streaming(next, "2"));
    expectRuns("2");
}

}  // namespace
