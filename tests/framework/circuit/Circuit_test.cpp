// The circuit object: the program-wide pointer, data files, lookups,
// removals, hand-drawn wires, id translation and clearing.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestSupport.h"

namespace fs = std::filesystem;

namespace {

// True when item sits in the circuit's removed list, where items wait until deleteRemoved.
bool removed(const Loaded& loaded, const CompBase* item)
{
    const auto& items = loaded->getRemoved();
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(CircuitObjectTest, SelfIsSetBeforeTheTextIsLoaded)
{
    Loaded loaded = load(item("Resistor", "R-1"));
    // The pins built by the load registered in this circuit.
    EXPECT_EQ(loaded.get<Component>("R-1")->getCircuit(), loaded.circuit.get());
    EXPECT_NE(loaded->getPin("R-1-lPin"), nullptr);
    // pinIds lists every pin id in this circuit's map; a lone resistor contributes its lPin and
    // rPin, so the count is 2.
    const std::vector<std::string> ids = loaded->pinIds();
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(loaded->findPin("R-1-rPin"), loaded->getPin("R-1-rPin"));
}

TEST(CircuitObjectTest, FindDataFile)
{
    // app_folder and data_folder are globals. They are saved and cleared to see the lookup with no
    // folders set, then restored before the load below.
    const std::string savedApp = app_folder;
    const std::string savedData = data_folder;
    app_folder.clear();
    data_folder.clear();
    // With both folders empty, the lookup gives a single space rather than an empty path.
    EXPECT_EQ(find_data_file("x.xml"), " ");  // before any circuit
    app_folder = savedApp;
    data_folder = savedData;

    Loaded loaded = load("");
    // This is the fallback: a file found nowhere still resolves to the absolute app folder's data
    // directory, whether or not it exists there.
    const fs::path appData = fs::absolute(fs::u8path(app_folder) / "data");
    EXPECT_EQ(data_folder, (fs::u8path(get_app_path()) / "data").u8string());
    EXPECT_EQ(find_data_file("missing.file"), (appData / "missing.file").u8string());

    // While a file is being read, a "data" folder beside it comes first.
    std::string pattern = (fs::temp_directory_path() / "tarnek-circuit-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern then names the folder it created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "beside.sim1") << "x";
    // Once a file path is set, the data folder beside that file is searched first. A name not
    // found there still falls back to the app data folder, and the empty path at the end restores
    // the plain lookup.
    loaded->setFilePath((folder / "board.sim1").u8string());
    EXPECT_EQ(find_data_file("beside.sim1"), (folder / "data" / "beside.sim1").u8string());
    EXPECT_EQ(find_data_file("missing.file"), (appData / "missing.file").u8string());
    loaded->setFilePath("");
    fs::remove_all(folder);
}

TEST(CircuitObjectTest, RemoveComponentNeedsTheHookToAgree)
{
    Loaded loaded = load(item("Probe", "P-1") + item("Resistor", "R-1"));
    Component* probe = loaded->getComponent("P-1");
    Component* resistor = loaded->getComponent("R-1");

    // The probe has no pins and its removal is refused, so it stays reachable both as a component
    // and as an item.
    loaded->removeComponent(probe);  // no pins: it stays
    EXPECT_EQ(loaded->getComponent("P-1"), probe);
    EXPECT_EQ(loaded->getItem("P-1"), probe);

    loaded->removeComponent(resistor);
    EXPECT_EQ(loaded->getComponent("R-1"), nullptr);
    EXPECT_FALSE(loaded->hasItemId("R-1"));
    EXPECT_TRUE(removed(loaded, resistor));
    // deleteRemoved empties the removed list; afterwards the resistor's pins are gone from the pin
    // map too.
    loaded->deleteRemoved();
    EXPECT_TRUE(loaded->getRemoved().empty());
    EXPECT_EQ(loaded->getPin("R-1-lPin"), nullptr);
}

TEST(CircuitObjectTest, RemoveConnectorTwiceActsOnce)
{
    Loaded loaded = load(item("Resistor", "R-1") + item("Resistor", "R-2") + wire("W-1", "R-1-rPin", "R-2-lPin"));
    Connector* connector = loaded->getConnectors().at(0);
    loaded->removeConnector(connector);
    // The second call finds the connector already removed: it is listed once, and the pin's
    // connector link stays cleared.
    loaded->removeConnector(connector);
    EXPECT_EQ(loaded->getRemoved().size(), 1u);
    EXPECT_TRUE(loaded->getConnectors().empty());
    EXPECT_EQ(loaded->getPin("R-1-rPin")->getConnector(), nullptr);
}

TEST(CircuitObjectTest, HandDrawnWires)
{
    Loaded loaded = load(item("Resistor", "R-1") + item("Resistor", "R-2"));
    Pin* a = loaded->getPin("R-1-rPin");
    Pin* b = loaded->getPin("R-2-lPin");

    loaded->startConnector(a);
    EXPECT_TRUE(loaded->isConnectorStarted());
    ASSERT_NE(loaded->getNewConnector(), nullptr);
    // A connector still being drawn carries only the id prefix and is not yet linked to its start
    // pin.
    EXPECT_EQ(loaded->getNewConnector()->getId(), "Connector-");
    EXPECT_EQ(a->getConnector(), nullptr);
    // Closing on b ties the two pins, so a's far pin becomes b.
    loaded->closeConnector(b);
    EXPECT_FALSE(loaded->isConnectorStarted());
    EXPECT_EQ(a->getPinFar(), b);

    loaded->startConnector(b == nullptr ? a : loaded->getPin("R-1-lPin"));
    Connector* drawn = loaded->getNewConnector();
    // Cancelling moves the half-drawn connector to the removed list. The wire closed earlier stays
    // the only connector, and a second cancel with nothing in progress changes nothing.
    loaded->cancelConnector();
    EXPECT_FALSE(loaded->isConnectorStarted());
    EXPECT_TRUE(removed(loaded, drawn));
    loaded->cancelConnector();  // nothing being drawn: nothing happens
    EXPECT_EQ(loaded->getConnectors().size(), 1u);
}

TEST(CircuitObjectTest, TranslateIdUsesTheBoardIdMap)
{
    Loaded loaded = load("");
    EXPECT_EQ(loaded->translateId("Shield-12-a"), "Shield-12-a");
    // With 12 mapped to 40, the cases show which field gets mapped. A 12 after the first dash
    // becomes 40, while a leading 12 is kept ("12-12" gives "12-40"). A trailing 12 is mapped
    // after x but not after 13, and ids without a dash, the empty one included, pass through
    // unchanged.
    loaded->getBoardIdMap()["12"] = "40";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Shield-12-a", "Shield-40-a"},   {"12-12", "12-40"},   {"Shield-x-12", "Shield-x-40"},
        {"Shield-13-12", "Shield-13-12"}, {"Shield", "Shield"}, {"", ""}};
    for (const auto& [id, translated] : cases)
        EXPECT_EQ(loaded->translateId(id), translated) << id;
}

TEST(CircuitObjectTest, ClearCircuitStopsTheRunAndDeletesComponentsAndJunctions)
{
    Loaded loaded =
        load(item("Resistor", "R-1") + item("Resistor", "R-2") + item("Resistor", "R-3") + item("Node", "J")
             + wire("W1", "R-1-lPin", "J-0") + wire("W2", "R-2-lPin", "J-1") + wire("W3", "R-3-lPin", "J-2"));
    // The temporary QuietRun only starts the run; clearCircuit is expected to leave it stopped.
    QuietRun(loaded->getSimulator()).start();
    // Stays open to the end of the test, so output from clearCircuit and clearIfIdle is captured
    // too.
    StdoutCapture out;
    loaded->clearCircuit();
    EXPECT_EQ(loaded->getSimulator()->simState(), Simulator::kStopped);
    EXPECT_TRUE(loaded->getComponents().empty());
    EXPECT_TRUE(loaded->getNodes().empty());
    EXPECT_FALSE(loaded->hasItemId("R-1"));
    EXPECT_FALSE(loaded->hasItemId("J"));
    EXPECT_TRUE(loaded->getPinMap().empty());
    // The wires stay, without their pins.
    ASSERT_EQ(loaded->getConnectors().size(), 3u);
    // The wires outlive the clear but lose their start pin, because the pin map was emptied along
    // with the components.
    EXPECT_EQ(loaded->getConnectors()[0]->getStartPin(), nullptr);
    loaded->clearIfIdle();
}

TEST(CircuitObjectTest, UpdatePinIdEntersTheNewIdEvenWithoutTheOld)
{
    Loaded loaded = load(item("Resistor", "R-1"));
    Pin* pin = loaded->getPin("R-1-lPin");
    // The old id "nothing" is not in the map, yet the new id is still entered in both the pin map
    // and the load pin map. The entry under R-1-lPin remains as well.
    loaded->updatePinId(pin, "nothing", "R-1-new");
    EXPECT_EQ(loaded->getPin("R-1-new"), pin);
    EXPECT_EQ(loaded->getLoadPinMap().at("R-1-new"), pin);
    EXPECT_EQ(loaded->getPin("R-1-lPin"), pin);
}

}  // namespace
