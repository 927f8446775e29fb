// Component pins: the pin maps, bus spreading, node binding through wires,
// wire removal, and what happens to links when pins go away.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "kernel/eNode.h"

namespace {

using PinTest = CircuitTest;

TEST_F(PinTest, SecondPinWithAnIdReplacesTheFirstAndOnlyItsOwnEntryIsErased)
{
    RecordingComponent comp("C", "C-1");
    // A pin built directly registers itself under its id; the second pin with the same id
    // overwrites the first one's entry in both maps.
    auto first = std::make_unique<Pin>("X-1", 0, &comp);
    auto second = std::make_unique<Pin>("X-1", 1, &comp);
    EXPECT_EQ(circuit->getPin("X-1"), second.get());
    EXPECT_EQ(circuit->getLoadPinMap().at("X-1"), second.get());

    first.reset();  // the entry names the second pin: it stays
    EXPECT_EQ(circuit->getPin("X-1"), second.get());
    EXPECT_EQ(circuit->getLoadPinMap().at("X-1"), second.get());

    second.reset();
    // Destroying the pin named by the entry erases it from the pin map and from the load pin map.
    EXPECT_EQ(circuit->getPin("X-1"), nullptr);
    EXPECT_EQ(circuit->getLoadPinMap().count("X-1"), 0u);
}

TEST_F(PinTest, RenamingRekeysTheMapsAndKeepsTheOldLoadEntry)
{
    RecordingComponent comp("C", "C-1");
    Pin* pin = comp.addPin("a", 0);
    // setId moves the pin map entry to the new id, while the load pin map keeps the old id as
    // well.
    pin->setId("C-1-b");
    EXPECT_EQ(circuit->getPin("C-1-a"), nullptr);
    EXPECT_EQ(circuit->getPin("C-1-b"), pin);
    EXPECT_EQ(circuit->getLoadPinMap().at("C-1-a"), pin);
    EXPECT_EQ(circuit->getLoadPinMap().at("C-1-b"), pin);

    // The new id is added even though the old id is not found.
    circuit->updatePinId(pin, "absent", "C-1-c");  // an old id not in the map
    EXPECT_EQ(circuit->getPin("C-1-c"), pin);
    EXPECT_EQ(circuit->getLoadPinMap().at("C-1-c"), pin);

    comp.deletePin(pin);
    comp.pinTable().clear();
    // Only pointers are compared, so a deleted pin is never dereferenced here.
    for (const auto& entry : circuit->getLoadPinMap())
        EXPECT_NE(entry.second, pin) << entry.first;
    for (const auto& entry : circuit->getPinMap())
        EXPECT_NE(entry.second, pin) << entry.first;
}

TEST_F(PinTest, BusFlagSpreadsAlongTheWireAndIsReportedPerChangedPin)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    Connector wire("Connector", "W-1", pa, pb);
    EXPECT_FALSE(wire.isBus());

    pa->setIsBus(true);
    EXPECT_TRUE(pa->isBusPin());
    EXPECT_TRUE(pb->isBusPin());
    EXPECT_TRUE(wire.isBus());
    // Setting the flag on one end also sets it on the far end and on the wire, and each component
    // records message 2.
    EXPECT_EQ(a.messages, std::vector<int>{2});
    EXPECT_EQ(b.messages, std::vector<int>{2});

    // Clearing affects this pin alone: pb and the wire stay a bus, and only a records another
    // message.
    pa->setIsBus(false);  // only this pin's flag
    EXPECT_FALSE(pa->isBusPin());
    EXPECT_TRUE(pb->isBusPin());
    EXPECT_TRUE(wire.isBus());
    EXPECT_EQ(a.messages, (std::vector<int>{2, 2}));
    EXPECT_EQ(b.messages, std::vector<int>{2});
}

TEST_F(PinTest, RegisterEnodePassesTheFarIndexUnlessTheFarPinIsABus)
{
    struct Case
    {
        bool farBus;
        bool farOnNode;
        int told;
    };
    // A plain far pin joins the node and its component records the pin's index, 5; a bus far pin
    // stays off the node, and its component records -1.
    const std::vector<Case> cases = {{false, true, 5}, {true, false, -1}};
    for (const Case& c : cases) {
        RecordingComponent a("A", "A-1");
        RecordingComponent b("B", "B-1");
        Pin* pa = a.addPin("0", 2);
        // Built by hand with index 5 and added to b's pin table, so the recorded index can be told
        // apart from pa's index 2.
        auto* pb = new Pin("B-1-x", 5, &b);
        b.pinTable().push_back(pb);
        if (c.farBus)
            pb->setIsBus(true);  // before the link, so the bus flag stays on this side
        // Far pins are linked directly, without any wire.
        pb->setFarPin(pa);
        pa->setFarPin(pb);
        // Drops any messages from setIsBus, so later checks see only what registerEnode causes.
        b.messages.clear();

        eNode node("");
        pa->registerEnode(&node, -1);
        EXPECT_EQ(pa->getNode(), &node);
        EXPECT_EQ(pb->getNode() == &node, c.farOnNode);
        ASSERT_EQ(b.enodes.size(), 1u);
        EXPECT_EQ(b.enodes[0].second, c.told);
        EXPECT_TRUE(a.enodes.empty());  // the own component is not told
        EXPECT_FALSE(pa->isBusy());
        EXPECT_FALSE(pb->isBusy());
        // Detaches both pins before the local eNode goes out of scope at the end of the loop body.
        pa->setNode(nullptr);
        pb->setNode(nullptr);
    }
}

TEST_F(PinTest, AssignEnodeTellsTheOwnComponent)
{
    struct Case
    {
        bool bus;
        bool onNode;
        int told;
    };
    // A plain pin joins the node and its own component records index 3; a bus pin stays off the
    // node, and its component records -1.
    const std::vector<Case> cases = {{false, true, 3}, {true, false, -1}};
    for (const Case& c : cases) {
        RecordingComponent a("A", "A-1");
        Pin* pa = a.addPin("0", 3);
        if (c.bus)
            pa->setIsBus(true);
        eNode node("");
        pa->assignEnode(&node, -1);
        EXPECT_EQ(pa->getNode() == &node, c.onNode);
        ASSERT_EQ(a.enodes.size(), 1u);
        EXPECT_EQ(a.enodes[0].second, c.told);
        pa->setNode(nullptr);
    }
}

TEST_F(PinTest, RemoveConnectorReleasesBothEndsWhileTheWireIsInTheCircuit)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    // Created with new and handed to the circuit, so removeConnector can take it out of the
    // circuit's wire set.
    auto* wire = new Connector("Connector", "W-1", pa, pb);
    circuit->addConnector(wire);

    pa->removeConnector();
    EXPECT_EQ(pa->getConnector(), nullptr);
    EXPECT_EQ(pa->getPinFar(), nullptr);
    EXPECT_EQ(pb->getConnector(), nullptr);
    EXPECT_EQ(pb->getPinFar(), nullptr);
    EXPECT_TRUE(a.getOwnedPins().empty());
    EXPECT_TRUE(b.getOwnedPins().empty());
    // Besides both pins being cleared, the wire's id is gone from the circuit's id map.
    EXPECT_EQ(circuit->getItem("W-1"), nullptr);
}

TEST_F(PinTest, RemoveConnectorOfAWireOutsideTheCircuitClearsOnlyTheCallingPin)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    Connector wire("Connector", "W-1", pa, pb);  // never entered in the circuit's wire set

    // The wire is not in the circuit, so only the calling pin is cleared and pb still points at
    // the wire and at pa.
    pa->removeConnector();
    EXPECT_EQ(pa->getConnector(), nullptr);
    EXPECT_EQ(pa->getPinFar(), nullptr);
    EXPECT_EQ(pb->getConnector(), &wire);
    EXPECT_EQ(pb->getPinFar(), pa);
    EXPECT_EQ(pa->findConnectedPin(0), nullptr);

    Pin bare("bare", 0, nullptr);
    // A pin with no wire and no component: removeConnector only resets its own fields.
    bare.removeConnector();  // no wire: fields only
    EXPECT_EQ(bare.getConnector(), nullptr);
}

TEST_F(PinTest, DeletedWireLeavesNoPinPointingAtIt)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    auto wire = std::make_unique<Connector>("Connector", "W-1", pa, pb);
    // clearPins leaves both pins linked to each other and to the wire, as shown by the next check.
    wire->clearPins();  // as a junction drops a wire: the pins keep their links
    EXPECT_EQ(pa->getConnector(), wire.get());
    // Destroying the wire clears the connector pointer in both pins.
    wire.reset();
    EXPECT_EQ(pa->getConnector(), nullptr);
    EXPECT_EQ(pb->getConnector(), nullptr);
    EXPECT_EQ(pa->getPinFar(), pb);  // still joined electrically
    pa->setIsBus(true);              // reaches through the far pin, not a dead wire
    EXPECT_TRUE(pb->isBusPin());
}

TEST_F(PinTest, TrackedPinJoinsTheUpdateList)
{
    RecordingComponent a("A", "A-1");
    Pin* pin = a.addPin("0", 0);
    auto& list = sim()->getUpdateList();
    auto listed = [&] { return std::find(list.begin(), list.end(), static_cast<Updatable*>(pin)) != list.end(); };
    EXPECT_FALSE(listed());
    // Tracking adds the pin to the simulation's update list.
    pin->setTracked(true);
    EXPECT_TRUE(pin->isTracked());
    EXPECT_TRUE(listed());
    // Deleting the pin also takes it out of the update list; afterwards only its address is
    // compared.
    a.deletePin(pin);
    a.pinTable().clear();
    EXPECT_EQ(std::find(list.begin(), list.end(), static_cast<Updatable*>(pin)), list.end());
}

}  // namespace
