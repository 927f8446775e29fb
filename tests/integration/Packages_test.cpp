// Editable packages in the engine: package files named by circuit texts and
// host updates load from the application's data folder (relative names
// taken from the application folder, the "_LS" variant when the named file
// is missing), bad files give their log lines, paths outside the data
// folder are refused and never read, and the circuit keeps one board.
//
// The engine runs as a copy whose data folder holds the test's package
// files; the files outside it hold no package, so reading one would log.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/PackageFiles.h"
#include "support/RealtimeEngineTest.h"

namespace {

using namespace tarnek_test;
using namespace package_files;
namespace fs = std::filesystem;

void write_packages(const fs::path& run)
{
    const fs::path data = run / "bin" / "data" / "pk";
    write_file(data / "good.package", package("name=\"Good\"", pin("a") + pin("b")));
    write_file(data / "only_LS.package", package("name=\"Symbol\"", pin("a")));
    write_file(data / "root.package", "<itemlib />\n");
    write_file(data / "bad.package", "<packageB <pin");
    // Outside the data folder.
    write_file(run / "outside.package", "<notAPackage />\n");
    write_file(run / "bin" / "beside.package", "<notAPackage />\n");
}

class Packages : public RealtimeEngineTest
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_packages); }

    fs::path bin() const { return engine->executable().parent_path(); }

    std::string package_item(const std::string& id, const std::string& attributes)
    {
        return circuit_item("Package", id, attributes);
    }

    // A rail probed through 1 kOhm, so the run streams.
    static std::string streaming()
    {
        return circuit_item("Rail", "Rail-1", "Voltage=\"5\"") + circuit_item("Resistor", "R-1", "Resistance=\"1 k\"")
               + circuit_item("Ground", "G-1") + circuit_item("Probe", "R-1", "voltMes=\"lPin\"")
               + circuit_wire("W-1", "Rail-1-outnod", "R-1-lPin") + circuit_wire("W-2", "R-1-rPin", "G-1-Gnd");
    }

    // The log lines that contain the text.
    std::string linesWith(const std::string& text)
    {
        std::istringstream log(engine->readLog());
        std::string lines;
        for (std::string line; std::getline(log, line);) {
            if (line.find(text) != std::string::npos)
                lines += line + "\n";
        }
        return lines;
    }
};

TEST_F(Packages, FilesFromTheDataFolderAndTheirMessages)
{
    const std::string outside = (engine->runFolder() / "outside.package").string();
    const std::string circuit = circuit_header() + package_item("Package-1", "Package_File=\"data/pk/good.package\"")
                                + package_item("Package-2", "Package_File=\"data/pk/only.package\"")
                                + package_item("Package-3", "Package_File=\"data/pk/root.package\"")
                                + package_item("Package-4", "Package_File=\"data/pk/bad.package\"")
                                + package_item("Package-5", "Package_File=\"data/pk/none.pkg\"")
                                + package_item("Package-6", "Package_File=\"" + outside + "\"")
                                + package_item("Package-7", "Package_File=\"data/../beside.package\"") + streaming();
    ASSERT_TRUE(host->send(start_message(circuit)));
    ASSERT_TRUE(host->frame()) << engine->readLog();

    const std::string pk = (bin() / "data" / "pk").string();
    EXPECT_EQ(linesWith("Chip::initChip"),
              "Chip::initChip: Error: Not a valid Package file: " + pk + "/root.package\n"
                  "Chip::initChip: Cannot read file:\n"
                  "Chip::initChip: Error: Not a valid Package file: " + pk + "/bad.package\n"
                  "Chip::initChip: No package files found.\n");
    EXPECT_EQ(linesWith("outside the data folders"),
              "Error: Package-6 Package_File: \"" + outside + "\" is outside the data folders\n"
              "Error: Package-7 Package_File: \"data/../beside.package\" is outside the data folders\n");
    EXPECT_EQ(linesWith("notAPackage"), "");
    EXPECT_NE(linesWith("Creating Component: Package Package-2"), "");
}

TEST_F(Packages, OneBoardAndHostUpdates)
{
    const std::string circuit = circuit_header() + package_item("Package-1", "SubcType=\"Board\"")
                                + package_item("Package-2", "SubcType=\"Board\"") + streaming();
    ASSERT_TRUE(host->send(start_message(circuit)));
    ASSERT_TRUE(host->frame()) << engine->readLog();
    EXPECT_NE(engine->readLog().find("SubPackage::setSubcTypeStr: ERROR: Only one Board allowed"), std::string::npos);

    update("Package-2", "SubcType", "Shield", false);
    update("Package-2", "SubcType", "Logic", true);
    update("Package-1", "Package_File", (engine->runFolder() / "outside.package").string(), false);
    update("Package-1", "Package_File", "/etc/hostname", false);
    ASSERT_TRUE(host->frame()) << "a refused update stopped the run";

    // A load stops the run: the running nodes list the pins it replaces.
    update("Package-1", "Package_File", "data/pk/good.package", true);
    EXPECT_TRUE(host->drainUntilQuiet()) << "frames went on";
    EXPECT_EQ(linesWith("notAPackage"), "");
    EXPECT_EQ(linesWith("Chip::initChip"), "");
}

}  // namespace
