// Wires and junctions: binding pins, bus wires, wire ids in the id map,
// the item line of a wire, and the junction clean-up after loading.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "framework/Node.h"

namespace {

using WireTest = CircuitTest;

// Linear search with std::find; it compares pointers only and never dereferences item.
bool contains(const std::vector<CompBase*>& items, const CompBase* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST_F(WireTest, PlainWireJoinsItsPins)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    // Building a wire with both pins binds each pin to the wire and to the other pin, and
    // registers the wire under its id.
    Connector wire("Connector", "Connector-1", pa, pb);
    EXPECT_EQ(pa->getConnector(), &wire);
    EXPECT_EQ(pb->getConnector(), &wire);
    EXPECT_EQ(pa->getPinFar(), pb);
    EXPECT_EQ(pb->getPinFar(), pa);
    EXPECT_FALSE(wire.isBus());
    EXPECT_FALSE(pa->isBusPin());
    EXPECT_TRUE(a.messages.empty());
    EXPECT_EQ(circuit->getItem("Connector-1"), &wire);
    // The item line starts and ends with a newline, and each pin id is the component id followed
    // by the pin name, as in A-1-0.
    EXPECT_EQ(wire.toString(),
              "\n<item itemtype=\"Connector\" uid=\"Connector-1\" startpinid=\"A-1-0\" endpinid=\"B-1-0\" />\n");
}

TEST_F(WireTest, ABusPinAtEitherEndMakesTheWholeWireABus)
{
    for (bool startIsBus : {true, false}) {
        TwoParts parts;
        auto& [a, b, pa, pb] = parts;
        (startIsBus ? pa : pb)->setIsBus(true);
        // Clears whatever the setup recorded, so only the messages caused by building the wire are
        // compared.
        a.messages.clear();
        b.messages.clear();

        Connector wire("Connector", "W", pa, pb);
        EXPECT_TRUE(wire.isBus());
        EXPECT_TRUE(pa->isBusPin());
        EXPECT_TRUE(pb->isBusPin());
        // Only the pin that changed reports it.
        EXPECT_EQ(a.messages, startIsBus ? std::vector<int>{} : std::vector<int>{2});
        EXPECT_EQ(b.messages, startIsBus ? std::vector<int>{2} : std::vector<int>{});
    }
}

TEST_F(WireTest, WireWithoutEndPinTouchesNoPinUntilSetEndPin)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    // With no end pin, the start pin is left untouched: it has no connector and no far pin.
    Connector wire("Connector", "W", pa);
    EXPECT_EQ(pa->getConnector(), nullptr);
    EXPECT_EQ(pa->getPinFar(), nullptr);
    // An end-less wire writes no end pin id instead of failing.
    EXPECT_EQ(wire.getPropStr("endpinid"), "");
    EXPECT_EQ(wire.toString(), "\n<item itemtype=\"Connector\" uid=\"W\" startpinid=\"A-1-0\" />\n");

    // setEndPin completes the binding of both pins, exactly as the four-argument constructor does.
    wire.setEndPin(pb);
    EXPECT_EQ(pa->getConnector(), &wire);
    EXPECT_EQ(pb->getPinFar(), pa);
    EXPECT_EQ(wire.getPropStr("endpinid"), "B-1-0");
}

// Unlike pins, a repeated wire id keeps the first wire in the id map, and removal only erases an
// entry that names the wire being destroyed.
TEST_F(WireTest, WireIdsInTheIdMap)
{
    RecordingComponent a("A", "A-1");
    Pin* p0 = a.addPin("0", 0);
    Pin* p1 = a.addPin("1", 1);
    Pin* p2 = a.addPin("2", 2);
    Pin* p3 = a.addPin("3", 3);
    auto first = std::make_unique<Connector>("Connector", "Connector-", p0, p1);
    auto second = std::make_unique<Connector>("Connector", "Connector-", p2, p3);
    EXPECT_EQ(circuit->getItem("Connector-"), first.get());
    second.reset();  // the entry names the first wire: it stays
    EXPECT_EQ(circuit->getItem("Connector-"), first.get());
    first.reset();
    EXPECT_FALSE(circuit->hasItemId("Connector-"));

    StdoutCapture out;
    // p0 and p1 are free again, because the first wire was destroyed above.
    Connector unnamed("Connector", "", p0, p1);
    // The error goes to stdout without a trailing newline, yet the wire is still registered under
    // the empty id.
    EXPECT_EQ(out.text(), "ERROR! Connector::Connector empty Id");
    EXPECT_EQ(circuit->getItem(""), &unnamed);
}

TEST_F(WireTest, JunctionPinsAreNamedAfterItsId)
{
    // The node is created with new and handed to the circuit through addNode.
    auto* node = new Node("Node", "J", 3);
    circuit->addNode(node);
    const std::vector<Pin*> pins = node->getPins();
    ASSERT_EQ(pins.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Pin ids are the node id, a dash and the index, so node J with 3 pins gives J-0, J-1 and
        // J-2.
        EXPECT_EQ(pins[static_cast<std::size_t>(i)]->getId(), "J-" + std::to_string(i));
        EXPECT_EQ(pins[static_cast<std::size_t>(i)]->getIndex(), i);
    }
}

TEST_F(WireTest, BusWireMakesTheWholeJunctionABus)
{
    auto* node = new Node("Node", "J", 3);
    circuit->addNode(node);
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    Connector w1("Connector", "W1", pa, node->getPins()[0]);
    Connector w2("Connector", "W2", node->getPins()[1], pb);

    // Set only after both wires exist, so the flag has to travel from pa through W1 to junction
    // pin 0, then to the other junction pins, and through W2 to pb.
    pa->setIsBus(true);
    for (Pin* pin : node->getPins())
        EXPECT_TRUE(pin->isBusPin()) << pin->getId();
    EXPECT_TRUE(pb->isBusPin());
    EXPECT_TRUE(w2.isBus());
}

// A junction with some far pins wired to it, owned by the circuit.
class JunctionTest : public CircuitTest
{
protected:
    // far supplies the pins at the far ends of the test wires.
    JunctionTest() : far("Far", "F-1") {}

    // Creates a junction with id Node-1, adds it to the circuit and keeps it in node; a later call
    // replaces node.
    Node* junction(int pins)
    {
        node = new Node("Node", "Node-1", static_cast<std::uint16_t>(pins));
        circuit->addNode(node);
        return node;
    }

    // Wire ids come from a pre-increment, so the first wire is W1; the circuit receives each wire
    // through addConnector.
    Connector* wire(Pin* start, Pin* end)
    {
        auto* connector = new Connector("Connector", "W" + std::to_string(++wires), start, end);
        circuit->addConnector(connector);
        return connector;
    }

    // Adds a new pin on each call, named and indexed by i, so call it once per index.
    Pin* farPin(int i) { return far.addPin(std::to_string(i), i); }
    // Unchecked index into the current junction's pins; junction() must be called first, because
    // node starts as nullptr.
    Pin* junctionPin(int i) { return node->getPins()[static_cast<std::size_t>(i)]; }

    RecordingComponent far;
    Node* node = nullptr;
    int wires = 0;
};

TEST_F(JunctionTest, JunctionWithThreeWiresStays)
{
    junction(3);
    for (int i = 0; i < 3; ++i)
        wire(farPin(i), junctionPin(i));
    // With three wires the junction is still needed, so checkRemove returns false and nothing is
    // moved to the removed list.
    EXPECT_FALSE(node->checkRemove());
    EXPECT_EQ(circuit->getNodes().size(), 1u);
    EXPECT_EQ(circuit->getConnectors().size(), 3u);
    EXPECT_TRUE(circuit->getRemoved().empty());
}

TEST_F(JunctionTest, JunctionWithTwoWiresIsReplacedByOneWireAndStillJoinsThePins)
{
    junction(3);
    Pin* f0 = farPin(0);
    Pin* f2 = farPin(2);
    Connector* w0 = wire(f0, junctionPin(0));
    Connector* w2 = wire(junctionPin(2), f2);

    // Two wires: the junction and both wires go to the removed list, and a single new wire with id
    // "Connector-" takes their place.
    EXPECT_TRUE(node->checkRemove());
    EXPECT_TRUE(circuit->getNodes().empty());
    ASSERT_EQ(circuit->getConnectors().size(), 1u);
    Connector* joined = circuit->getConnectors()[0];
    EXPECT_EQ(joined->getId(), "Connector-");
    EXPECT_EQ(joined->getStartPin(), f0);
    // The replacement wire has its start pin at f0 and no end pin, yet the check below shows f0
    // and f2 still end up on one node.
    EXPECT_EQ(joined->getEndPin(), nullptr);
    EXPECT_TRUE(contains(circuit->getRemoved(), w0));
    EXPECT_TRUE(contains(circuit->getRemoved(), w2));
    EXPECT_TRUE(contains(circuit->getRemoved(), node));
    EXPECT_FALSE(circuit->hasItemId("Node-1"));
    EXPECT_NE(circuit->getPin("Node-1-0"), nullptr);  // the junction's pins stay registered

    // Builds the simulation nodes, so the test can check that the pins are still joined
    // electrically.
    createNodes();
    ASSERT_NE(f0->getNode(), nullptr);
    // One shared node for f0 and f2, and one node in the simulation: the dropped junction leaves
    // no node of its own.
    EXPECT_EQ(f0->getNode(), f2->getNode());
    EXPECT_EQ(sim()->getNodeList().size(), 1u);

    circuit->deleteRemoved();  // pins that pointed at the dropped wires forget them
    EXPECT_EQ(f0->getConnector(), nullptr);
    EXPECT_EQ(joined->getStartPin(), f0);
}

TEST_F(JunctionTest, JunctionWithOneWireLeavesWithIt)
{
    junction(3);
    Pin* f1 = farPin(1);
    Connector* w = wire(f1, junctionPin(1));
    // One wire: the junction and its wire both leave, no replacement is made, and f1 loses its
    // connector and its far pin.
    EXPECT_TRUE(node->checkRemove());
    EXPECT_TRUE(circuit->getNodes().empty());
    EXPECT_TRUE(circuit->getConnectors().empty());
    EXPECT_TRUE(contains(circuit->getRemoved(), w));
    EXPECT_EQ(f1->getConnector(), nullptr);
    EXPECT_EQ(f1->getPinFar(), nullptr);
}

TEST_F(JunctionTest, JunctionWithoutWiresOrPinsLeavesAlone)
{
    for (int pins : {3, 0}) {
        // The fixture is reused on each pass; after the first removal the id Node-1 is free again
        // for the new junction.
        junction(pins);
        EXPECT_TRUE(node->checkRemove());
        EXPECT_TRUE(circuit->getNodes().empty());
        EXPECT_TRUE(contains(circuit->getRemoved(), node));
    }
}

TEST_F(JunctionTest, WireLoopingBackToTheJunctionIsDropped)
{
    junction(4);
    // Both ends on the junction: this wire counts as no connection, so the two real wires below
    // still lead to a merge.
    Connector* loop = wire(junctionPin(0), junctionPin(1));
    Pin* f2 = farPin(2);
    Pin* f3 = farPin(3);
    wire(f2, junctionPin(2));
    wire(junctionPin(3), f3);

    EXPECT_TRUE(node->checkRemove());
    EXPECT_TRUE(contains(circuit->getRemoved(), loop));
    // The loop wire loses its start pin, but the existing comment notes that junction pin 0 is not
    // told.
    EXPECT_EQ(loop->getStartPin(), nullptr);
    EXPECT_EQ(junctionPin(0)->getConnector(), loop);  // not told
    ASSERT_EQ(circuit->getConnectors().size(), 1u);
    EXPECT_EQ(circuit->getConnectors()[0]->getStartPin(), f2);

    createNodes();
    // The surviving wire links f2 and f3 onto one node, although the junction between them is
    // gone.
    EXPECT_EQ(f2->getNode(), f3->getNode());
}

TEST_F(JunctionTest, PinMessageOneRunsTheCleanUp)
{
    junction(3);
    // Message 1 starts the same clean-up as checkRemove; a junction without wires therefore leaves
    // the circuit.
    node->pinMessage(1);
    EXPECT_TRUE(circuit->getNodes().empty());
}

}  // namespace
