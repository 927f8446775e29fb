// Logic subcircuits, boards, shields and modules in the engine: a buffer
// inside a logic subcircuit drives its output pin at its own level, or at
// the level the subcircuit's item line gives; a board's pin, fed through
// 1 kOhm from 10 V, reads 5 V once an attached shield or module loads its
// net with 1 kOhm, and 10 V when the shield names no board or a component
// that is none. Such circuits started one after another leave the engine
// answering.
//
// The engine runs as a copy whose data folder holds the test's set,
// package and subcircuit files.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/PackageFiles.h"
#include "integration/ProbeRunTest.h"

namespace {

using namespace tarnek_test;
using namespace package_files;
namespace fs = std::filesystem;

void write_kinds(const fs::path& run)
{
    const fs::path data = run / "bin" / "data";
    write_board_kinds(data / "subs");
    // A buffer from IN to OUT.
    write_subcircuit(data / "subs", "LBuf", package("type=\"Logic\"", pin("IN") + pin("OUT")),
                     subcircuit_file(file_item("Tunnel", "1", "Name=\"IN\" ")
                                     + file_item("Tunnel", "2", "Name=\"OUT\" ") + file_item("Buffer", "B")
                                     + file_wire("C1", "1-pin", "B-in0") + file_wire("C2", "B-out", "2-pin")));
    write_file(data / "kinds.xml", set_file(item_set("subs", {"Brd", "Shd", "Mod", "Lgc", "LBuf"})));
}

class SubcircuitKinds : public ProbeRunTest
{
protected:
    EngineOptions engineOptions() const override { return preparedCopy(write_kinds); }

    static std::string subcircuit(const std::string& id, const std::string& attributes = "")
    {
        return circuit_item("Subcircuit", id, attributes);
    }

    // 5 V on IN, 1 MOhm from OUT to ground, probed ("Load-<id>-lPin").
    std::string buffered(const std::string& id, const std::string& attributes = "")
    {
        const std::string load = "Load-" + id;
        samples[load + "-lPin"];
        return subcircuit(id, attributes) + circuit_item("Rail", "Rail-" + id, "Voltage=\"5\"")
               + circuit_item("Resistor", load, "Resistance=\"1 M\"") + circuit_item("Ground", "Ground-" + id)
               + circuit_item("Probe", load, "voltMes=\"lPin\"")
               + circuit_wire("W1-" + id, "Rail-" + id + "-outnod", id + "-IN")
               + circuit_wire("W2-" + id, id + "-OUT", load + "-lPin")
               + circuit_wire("W3-" + id, load + "-rPin", "Ground-" + id + "-Gnd");
    }

    // 10 V through 1 kOhm into the board's pin P, probed ("Feed-<id>-rPin").
    std::string board(const std::string& id)
    {
        const std::string feed = "Feed-" + id;
        samples[feed + "-rPin"];
        return subcircuit(id) + circuit_item("Rail", "Rail-" + id, "Voltage=\"10\"")
               + circuit_item("Resistor", feed, "Resistance=\"1 k\"") + circuit_item("Probe", feed, "voltMes=\"rPin\"")
               + circuit_wire("W1-" + id, "Rail-" + id + "-outnod", feed + "-lPin")
               + circuit_wire("W2-" + id, feed + "-rPin", id + "-P");
    }

    // The board circuit: attached shield, attached module, a shield of no
    // board, a shield of a logic subcircuit.
    std::string boards()
    {
        return board("Brd-1") + subcircuit("Shd-2", "BoardId=\"Brd-1\"") + board("Brd-3")
               + subcircuit("Mod-4", "BoardId=\"Brd-3\" Z_Value=\"2\"") + board("Brd-5") + subcircuit("Shd-6")
               + board("Brd-7") + subcircuit("Shd-8", "BoardId=\"Lgc-9\"") + subcircuit("Lgc-9");
    }

    // Starts the circuit whose records `samples` names (and only those)
    // and gathers 5 us of them.
    void run(const std::string& items)
    {
        ASSERT_TRUE(host->send(start_message(circuit_header() + items)));
        collectUntil(5000000);
    }

    double last(const std::string& record) { return samples[record].back().value; }
};

TEST_F(SubcircuitKinds, LogicLevelsAndBoardNets)
{
    const double out = 1e6 / (1e6 + 40);  // 40 Ohm out, 1 MOhm load
    run(buffered("LBuf-1") + buffered("LBuf-2", "Out_High_V=\"3.3\"") + boards());
    EXPECT_NEAR(last("Load-LBuf-1-lPin"), 5 * out, 1e-6);
    EXPECT_NEAR(last("Load-LBuf-2-lPin"), 3.3 * out, 1e-6);
    for (const auto& [id, volts] :
         {std::pair<const char*, double>{"Brd-1", 5}, {"Brd-3", 5}, {"Brd-5", 10}, {"Brd-7", 10}})
        EXPECT_NEAR(last("Feed-" + std::string(id) + "-rPin"), volts, 1e-6) << id;

    // The same circuits again, one after the other.
    for (int round = 0; round < 3; ++round) {
        samples.clear();
        run(boards());
        EXPECT_NEAR(last("Feed-Brd-1-rPin"), 5, 1e-6) << round;
        EXPECT_NEAR(last("Feed-Brd-5-rPin"), 10, 1e-6) << round;
    }
    update("Feed-Brd-1", "Resistance", "3 k");
}

}  // namespace
