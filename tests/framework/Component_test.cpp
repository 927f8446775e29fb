// Component base and two-terminal components: defaults, drivers, the remove
// hook, pin bookkeeping and ownership, and "invertPins".

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Connector.h"
#include "framework/Linkable.h"

namespace {

using ComponentTest = CircuitTest;

// Adds nothing to Linkable, so these tests use only the base class's link bookkeeping.
class Driver : public Linkable
{
};

TEST_F(ComponentTest, NewComponentDefaults)
{
    RecordingComponent comp("Resistor", "Resistor-1");
    EXPECT_TRUE(comp.changed);
    EXPECT_FALSE(comp.mainComp);
    EXPECT_FALSE(comp.linker);
    EXPECT_EQ(comp.linkNumber, -1);
    EXPECT_EQ(comp.linkedTo, nullptr);
    EXPECT_TRUE(comp.getPins().empty());
    EXPECT_EQ(comp.getCircuit(), circuit.get());
    // The base class registers exactly one property group, "CompBase", whose flags value is
    // checked as given.
    ASSERT_EQ(comp.getPropGroups().size(), 1u);
    EXPECT_EQ(comp.getPropGroups()[0].name, "CompBase");
    EXPECT_EQ(comp.getPropGroups()[0].flags, 3);
}

TEST_F(ComponentTest, SecondDriverIsRefusedUntilTheFirstIsCleared)
{
    RecordingComponent comp("Resistor", "Resistor-1");
    Driver first;
    Driver second;
    // The first driver is accepted. While it is set, both a different driver and the same driver
    // again are refused, and linkedTo keeps the first.
    EXPECT_TRUE(comp.setLinkedTo(&first));
    EXPECT_FALSE(comp.setLinkedTo(&second));
    EXPECT_FALSE(comp.setLinkedTo(&first));
    EXPECT_EQ(comp.linkedTo, &first);
    comp.linkNumber = 4;
    // Passing nullptr clears the link and also resets linkNumber, so the 4 set above comes back as
    // -1.
    EXPECT_TRUE(comp.setLinkedTo(nullptr));
    EXPECT_EQ(comp.linkNumber, -1);
    EXPECT_EQ(comp.linkedTo, nullptr);
    EXPECT_TRUE(comp.setLinkedTo(&second));
    // The drivers are declared after comp, so they are destroyed before it. The link is cleared so
    // that comp is not left pointing at a destroyed driver.
    comp.setLinkedTo(nullptr);
}

TEST_F(ComponentTest, RemoveHookRaisesPinsChangedOnlyForAComponentWithPins)
{
    RecordingComponent bare("Probe", "Probe-1");
    // The flag is lowered first, so the check sees only what remove() raises.
    circuit->setPinsChanged(false);
    bare.remove();
    EXPECT_FALSE(circuit->getPinsChanged());

    Comp2Pin twoPins("Resistor", "Resistor-1");
    twoPins.remove();
    // A component that holds pins raises the circuit's pins-changed flag on removal. The pinless
    // probe above left it down.
    EXPECT_TRUE(circuit->getPinsChanged());
}

TEST_F(ComponentTest, Comp2PinOwnsTwoNamedPins)
{
    // Each pin id is the component id plus "-lPin" or "-rPin". The pins are also entered in the
    // circuit's pin map and its load pin map.
    Comp2Pin comp("Resistor", "R-3");
    const std::vector<Pin*> pins = comp.getPins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0]->getId(), "R-3-lPin");
    EXPECT_EQ(pins[0]->getIndex(), 0);
    EXPECT_EQ(pins[1]->getId(), "R-3-rPin");
    EXPECT_EQ(pins[1]->getIndex(), 1);
    EXPECT_EQ(pins[0]->getComponent(), &comp);
    EXPECT_EQ(comp.getOwnedPins(), pins);
    EXPECT_EQ(circuit->getPin("R-3-lPin"), pins[0]);
    EXPECT_EQ(circuit->getLoadPinMap().at("R-3-rPin"), pins[1]);
}

// A name a class handles itself is taken ahead of the property of that
// name, by the handler given last, whose answer setPropStr returns.
TEST_F(ComponentTest, AHandledNameGoesToItsLatestHandlerAheadOfTheProperty)
{
    RecordingComponent comp("Resistor", "Resistor-1");
    std::vector<std::string> taken;
    comp.handlePropName("CircId", [&](const std::string& value) {
        taken.push_back("first " + value);
        return true;
    });
    comp.handlePropName("CircId", [&](const std::string& value) {
        taken.push_back("second " + value);
        return false;
    });
    // Only the latest handler runs. Its false is returned, and the property itself is never
    // written, so the id stays "Resistor-1".
    EXPECT_FALSE(comp.setPropStr("CircId", "X-1"));
    EXPECT_EQ(taken, std::vector<std::string>{"second X-1"});
    EXPECT_EQ(comp.getId(), "Resistor-1");
    // A name with no handler reaches the property of that name.
    EXPECT_TRUE(comp.setPropStr("mainComp", "true"));
    EXPECT_TRUE(comp.isMainComp());
}

TEST_F(ComponentTest, DestroyingAComponentTakesItsPinsOutOfTheCircuit)
{
    // The far pin belongs to a component that outlives the inner scope.
    Pin* far = nullptr;
    RecordingComponent other("Other", "O-1");
    far = other.addPin("a", 0);
    {
        Comp2Pin comp("Resistor", "R-1");
        // The connector links both pins, so each reports the other as its far pin.
        Connector wire("Connector", "W-1", comp.getPins()[0], far);
        EXPECT_EQ(far->getPinFar(), comp.getPins()[0]);
    }
    EXPECT_EQ(circuit->getPin("R-1-lPin"), nullptr);
    EXPECT_EQ(circuit->getPin("R-1-rPin"), nullptr);
    EXPECT_EQ(far->getPinFar(), nullptr);  // nothing points at a pin that is gone
}

TEST_F(ComponentTest, DeletePinRemovesTheWireAndTheMapEntries)
{
    TwoParts parts;
    auto& [a, b, pa, pb] = parts;
    // The wire is created with new and handed to the circuit by addConnector.
    auto* wire = new Connector("Connector", "W-1", pa, pb);
    circuit->addConnector(wire);
    a.unregisterPin(pa);  // not in ownedPins any longer: still deleted
    // deletePin takes the pin out of the circuit's maps and detaches the wire from pb. It then
    // leaves the wire in the circuit's removed list.
    a.deletePin(pa);
    // The table still holds pa's pointer after deletePin, so it is emptied before a is destroyed
    // at the end of the test.
    a.pinTable().clear();
    EXPECT_EQ(circuit->getPin("A-1-0"), nullptr);
    EXPECT_EQ(pb->getConnector(), nullptr);
    EXPECT_EQ(pb->getPinFar(), nullptr);
    EXPECT_TRUE(circuit->getConnectors().empty());
    ASSERT_EQ(circuit->getRemoved().size(), 1u);
    EXPECT_EQ(circuit->getRemoved()[0], wire);
}

TEST_F(ComponentTest, InvertPinsFlipsTheNamedPinsEachTime)
{
    RecordingComponent comp("And Gate", "G-1");
    Pin* in0 = comp.addPin("in0", 0);
    Pin* in1 = comp.addPin("in1", 1);
    Pin* out = comp.addPin("out", 2);
    // The size is taken before any text is applied, to show later that names in the text add no
    // pins.
    const std::size_t mapSize = circuit->getPinMap().size();

    struct Case
    {
        std::string text;
        bool in0, in1, out;
    };
    // Each text toggles the pins it names. "in0,in1" sets them, then the same text clears them
    // again. In "out,,nothing" only out flips, and the empty item and the unknown name are
    // skipped. "" changes nothing.
    const std::vector<Case> cases = {
        {"in0,in1", true, true, false},
        {"in0,in1", false, false, false},
        {"out,,nothing", false, false, true},
        {"", false, false, true},
    };
    for (const Case& c : cases) {
        comp.setPropStr("invertPins", c.text);  // no such property on the base: nothing happens
        comp.setInvertPins(c.text);
        // The text is kept exactly as given.
        EXPECT_EQ(comp.getInvertPins(), c.text);
        EXPECT_EQ(in0->isInverted(), c.in0) << c.text;
        EXPECT_EQ(in1->isInverted(), c.in1) << c.text;
        EXPECT_EQ(out->isInverted(), c.out) << c.text;
    }
    EXPECT_EQ(circuit->getPinMap().size(), mapSize);
}

TEST_F(ComponentTest, DestroyedDrivenComponentLeavesItsDriversList)
{
    Driver driver;
    auto comp = std::make_unique<RecordingComponent>("Led", "Led-1");
    std::vector<Component*> all = {comp.get()};
    // The link is named by the component id and resolved by createLinks against the list "all".
    driver.setLinks("Led-1");
    {
        // The capture keeps createLinks' console output out of the test log.
        StdoutCapture out;
        driver.createLinks(all);
    }
    ASSERT_EQ(driver.getLinked().size(), 1u);
    // Destroying the driven component removes it from the driver's linked list and empties the
    // driver's link text.
    comp.reset();
    EXPECT_TRUE(driver.getLinked().empty());
    EXPECT_EQ(driver.getLinks(), "");
}

}  // namespace
