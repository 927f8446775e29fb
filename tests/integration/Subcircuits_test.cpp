// Subcircuits in the engine: inner circuits read from the files of a set in
// the data folder drive the package pins (a divider halves its input), each
// instance on its own nets, "<mainCompProps" lines set an inner main
// component, and missing, invalid, escaping or self-including files give
// their log lines while the rest of the circuit runs.
//
// The engine runs as a copy whose data folder holds the test's set, package
// and subcircuit files.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/PackageFiles.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using namespace package_files;
namespace fs = std::filesystem;

void write_subcircuits(const fs::path& run)
{
    const fs::path data = run / "bin" / "data";
    const fs::path subs = data / "subs";
    write_subcircuit(subs, "Divider", divider_package(), subcircuit_file(divider_items()));
    write_subcircuit(subs, "DivLS", divider_package(), subcircuit_file(divider_items()), true);
    write_subcircuit(subs, "Weird", divider_package(), subcircuit_file(divider_items() + file_item("Gizmo", "G1")));
    write_subcircuit(subs, "Bad", "<notAPackage />\n", subcircuit_file(divider_items()));
    write_subcircuit(subs, "Self", divider_package(),
                     subcircuit_file(divider_items() + file_item("Subcircuit", "x-Self-1")));
    fs::create_directories(subs / "Missing");
    write_subcircuit(run / "outside", "Esc", divider_package(), subcircuit_file(divider_items()));
    write_file(data / "subcircuits.xml",
               set_file(item_set("subs", {"Divider", "DivLS", "Weird", "Bad", "Self", "Missing"})
                        + "  <itemset category=\"Test\" folder=\"../../outside\">\n    <item name=\"Esc\" />\n"
                          "  </itemset>\n"));
}

class Subcircuits : public ProbeRunTest
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_subcircuits); }

    // The subcircuit fed by `volts` on IN, GND grounded, and 1 MOhm from
    // OUT to ground, probed (record "Load-<id>-lPin").
    std::string divider(const std::string& id, const std::string& volts, const std::string& extra = "")
    {
        const std::string load = "Load-" + id;
        samples[load + "-lPin"];
        return circuit_item("Subcircuit", id) + extra + circuit_item("Rail", "Rail-" + id, "Voltage=\"" + volts + "\"")
               + circuit_item("Ground", "Ground-" + id) + circuit_item("Ground", "Ground-" + load)
               + circuit_item("Resistor", load, "Resistance=\"1 M\"") + circuit_item("Probe", load, "voltMes=\"lPin\"")
               + circuit_wire("W1-" + id, "Rail-" + id + "-outnod", id + "-IN")
               + circuit_wire("W2-" + id, id + "-GND", "Ground-" + id + "-Gnd")
               + circuit_wire("W3-" + id, id + "-OUT", load + "-lPin")
               + circuit_wire("W4-" + id, load + "-rPin", "Ground-" + load + "-Gnd");
    }

    double last(const std::string& id) { return samples["Load-" + id + "-lPin"].back().value; }
};

// 1 kOhm over 1 kOhm || 1 MOhm.
constexpr double kHalf = 999.000999 / 1999.000999;

TEST_F(Subcircuits, InnerCircuitsDriveThePackagePins)
{
    const std::string circuit =
        circuit_header() + divider("Divider-1", "10") + divider("Divider-2", "4")
        + divider("Divider-3", "10", "<mainCompProps MainCompId=\"R2\" Resistance=\"3 k\" />\n</item>\n")
        + divider("Divider-4", "10", "<mainCompProps MainCompId=\"Nope\" Resistance=\"3 k\" />\n</item>\n")
        + divider("DivLS-5", "10") + divider("Weird-6", "10") + circuit_item("Subcircuit", "Missing-7")
        + circuit_item("Subcircuit", "Bad-8") + circuit_item("Subcircuit", "Esc-9")
        + circuit_item("Subcircuit", "Self-10");
    ASSERT_TRUE(host->send(start_message(circuit)));
    collectUntil(2);

    EXPECT_NEAR(last("Divider-1"), 10 * kHalf, 1e-6);
    EXPECT_NEAR(last("Divider-2"), 4 * kHalf, 1e-6);
    const double lower = 1 / (1 / 3000.0 + 1e-6);  // 3 kOhm || 1 MOhm
    EXPECT_NEAR(last("Divider-3"), 10 * lower / (1000 + lower), 1e-6);
    EXPECT_NEAR(last("Divider-4"), 10 * kHalf, 1e-6);
    EXPECT_NEAR(last("DivLS-5"), 10 * kHalf, 1e-6);
    EXPECT_NEAR(last("Weird-6"), 10 * kHalf, 1e-6);

    const std::string log = engine->readLog();
    const fs::path subs = engine->executable().parent_path() / "data" / "subs";
    for (const std::string& line :
         {std::string("ERROR: Could not create Main Component:Nope\n"),
          std::string("SubCircuit:dividerWeird-6 ERROR Creating Component: GizmoG1\n"),
          "SubCircuit::construct: No package files found for Missing\n"
              + (subs / "Missing" / "Missing.package").string() + "\nERROR Creating Component: Subcircuit Missing-7\n",
          "Chip::initChip: Error: Not a valid Package file: " + (subs / "Bad" / "Bad.package").string()
              + "\nERROR Creating Component: Subcircuit Bad-8\n",
          std::string(
              "SubCircuit::construct: No Circuit files found for Esc\nERROR Creating Component: Subcircuit Esc-9\n"),
          "SubCircuit::construct: Self: " + (subs / "Self" / "Self.sim1").string()
              + " is being read already: a subcircuit is not built inside itself\n"
                "SubCircuit:dividerSelf-10 ERROR Creating Component: Subcircuitx-Self-1\n",
          std::string("Creating Component: Subcircuit Self-10\n")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }

    // The engine still answers, and a second circuit of the same files
    // runs on its own.
    samples.clear();
    ASSERT_TRUE(host->send(start_message(circuit_header() + divider("Divider-11", "6"))));
    collectUntil(2);
    EXPECT_NEAR(last("Divider-11"), 6 * kHalf, 1e-6);
    update("Load-Divider-11", "Resistance", "1 k");
}

}  // namespace
