// The resistor array: resistors and pins by size, the resistance, pull-up
// mode with its shared node, and the changes that stop a run.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/common/PartCircuit.h"
#include "components/passive/PassiveParts.h"
#include "components/passive/ResistorDip.h"
#include "kernel/CircMatrix.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;

// The id every single-array test gives its part; the pin ids used below are built from it, so
// "ResistorDip-3-resistor7-ePin15" belongs to this array.
const char* const kId = "ResistorDip-3";

// Resistor i owns pins 2i and 2i+1, and callers pass one of those two, so pin_id(a, 2, 5) is
// "a-resistor2-ePin5".
std::string pin_id(const std::string& array, int resistor, int pin)
{
    return array + "-resistor" + std::to_string(resistor) + "-ePin" + std::to_string(pin);
}

// The array's resistors and pins, checked by id against the circuit's pins.
void expect_resistors(PartCircuit& c, const std::string& array, int size, double ohms)
{
    // The part is looked up by id; a failed lookup or a wrong size stops the check before any
    // resistor is read.
    ResistorDip* dip = c.get<ResistorDip>(array);
    ASSERT_NE(dip, nullptr);
    ASSERT_EQ(dip->getSize(), size);
    for (int i = 0; i < size; ++i) {
        // Resistor i carries the array id with "-resistor<i>" appended.
        eResistor* r = dip->resistor(i);
        EXPECT_EQ(r->getId(), array + "-resistor" + std::to_string(i));
        EXPECT_DOUBLE_EQ(r->getRes(), ohms);
        for (int side = 0; side < 2; ++side) {
            // For each side, the pin found in the circuit by id, the resistor's element pin and
            // the array's own pin list must all be the same object.
            Pin* pin = c.circuit()->getPin(pin_id(array, i, 2 * i + side));
            ASSERT_NE(pin, nullptr) << pin_id(array, i, 2 * i + side);
            EXPECT_EQ(r->getEpin(side), pin);
            EXPECT_EQ(dip->pin(2 * i + side), pin);
            EXPECT_EQ(pin->getIndex(), 0);
        }
    }
    // One past the last resistor must have no pin, so a shrink that leaves a stale pin fails here;
    // for size 3 that is "...-resistor3-ePin6".
    EXPECT_EQ(c.circuit()->getPin(pin_id(array, size, 2 * size)), nullptr);
}

TEST(ResistorDip, NewOneHasEightResistorsOfAHundredOhms)
{
    PartCircuit c(item("ResistorDip", kId));
    expect_resistors(c, kId, 8, 100);
    // The last pin of a default array, pin 15 of resistor 7, belongs to the array component
    // itself.
    EXPECT_EQ(c.circuit()->getPin("ResistorDip-3-resistor7-ePin15")->getComponent(), c.get<ResistorDip>(kId));
    EXPECT_EQ(c.prop(kId, "PullUp"), "false");
    EXPECT_EQ(c.value(kId, "PuVolt"), 5);
    EXPECT_EQ(
        layout(*c.get<ResistorDip>(kId)),
        (std::vector<std::string>{"Main(0)", "Resistance|Resistance|\xCE\xA9|double|0", "Size|Size|_Resist.|uint|2",
                                  "PullUp|Pullup||bool|0", "PuVolt|Pullup Voltage|V|double|0"}));
}

TEST(ResistorDip, SizeRemovesAndAddsResistorsWithTheirPins)
{
    // One wire sits on resistor 2's pin 5, which survives the shrink to 3, and one on resistor 5's
    // pin 10, which does not.
    PartCircuit c(item("ResistorDip", kId) + item("Resistor", "Resistor-1") + item("Resistor", "Resistor-2")
                  + wire("ResistorDip-3-resistor2-ePin5", "Resistor-1-lPin")
                  + wire("ResistorDip-3-resistor5-ePin10", "Resistor-2-lPin"));
    ASSERT_TRUE(c.set(kId, "Size", "3"));
    expect_resistors(c, kId, 3, 100);
    EXPECT_NE(c.circuit()->getPin("ResistorDip-3-resistor2-ePin5")->getConnector(), nullptr);
    // The wire of a deleted pin went with it.
    EXPECT_EQ(c.circuit()->getPin("Resistor-2-lPin")->getConnector(), nullptr);

    // Growing back to 10 builds resistor 5 again with a fresh pin 10 that carries no wire.
    ASSERT_TRUE(c.set(kId, "Size", "10"));
    expect_resistors(c, kId, 10, 100);
    EXPECT_EQ(c.circuit()->getPin("ResistorDip-3-resistor5-ePin10")->getConnector(), nullptr);

    // Zero, a negative size and the present size are all accepted without error and leave the 10
    // resistors as they are.
    for (const char* ignored : {"0", "-1", "10"}) {
        ASSERT_TRUE(c.set(kId, "Size", ignored));
        EXPECT_EQ(c.get<ResistorDip>(kId)->getSize(), 10) << ignored;
    }
    StderrCapture err;
    // 257 is refused with one error line and nothing changes; 256 is the largest size accepted.
    EXPECT_FALSE(c.set(kId, "Size", "257"));
    EXPECT_EQ(err.text(), "Error: ResistorDip-3 Size: \"257\" is more than 256\n");
    expect_resistors(c, kId, 10, 100);
    ASSERT_TRUE(c.set(kId, "Size", "256"));
    expect_resistors(c, kId, 256, 100);
}

TEST(ResistorDip, ResistanceReachesEveryResistor)
{
    PartCircuit c(item("ResistorDip", kId, {{"Resistance", "1000"}, {"Size", "10"}}));
    expect_resistors(c, kId, 10, 1000);
    // A resistance of 0 is raised to the 1e-12 ohm floor, in the property and in every resistor
    // alike.
    ASSERT_TRUE(c.set(kId, "Resistance", "0"));
    EXPECT_EQ(c.value(kId, "Resistance"), 1e-12);
    expect_resistors(c, kId, 10, 1e-12);
}

// Each array: its first resistor from pin A to a 1 kOhm load to ground; a
// plain array has its pin B on a 5 V rail.
std::string array_into_load(const std::string& array, const Attributes& attributes, bool pullUp)
{
    // n is the text after the last dash, so "ResistorDip-2" gets Load-2, Ground-2 and Rail-2, and
    // two arrays in one circuit keep distinct part ids.
    const std::string n = array.substr(array.rfind('-') + 1);
    std::string text = item("ResistorDip", array, attributes) + item("Resistor", "Load-" + n, {{"Resistance", "1000"}})
                       + item("Ground", "Ground-" + n) + wire(pin_id(array, 0, 0), "Load-" + n + "-lPin")
                       + wire("Load-" + n + "-rPin", "Ground-" + n + "-Gnd");
    // A pulled-up array gets no rail: its pin B is left for the shared pull-up node.
    if (!pullUp)
        text += item("Rail", "Rail-" + n, {{"Voltage", "5"}}) + wire("Rail-" + n + "-outnod", pin_id(array, 0, 1));
    return text;
}

TEST(ResistorDip, APlainArrayIsItsResistors)
{
    PartCircuit c(array_into_load("ResistorDip-1", {}, false));
    c.start();
    c.windows(1);
    // 5 V through the default 100 ohm into the 1 kOhm load: 5 x 1000 / 1100 = 4.545 V.
    EXPECT_NEAR(c.volt("Load-1-lPin"), 5.0 * 1000 / 1100, 1e-8);
    ASSERT_TRUE(c.set("ResistorDip-1", "Resistance", "1000"));
    // Right after the set, before any window, the node still shows the old value; the next window
    // gives 5 x 1000 / 2000 = 2.5 V.
    EXPECT_NEAR(c.volt("Load-1-lPin"), 5.0 * 1000 / 1100, 1e-8);
    c.windows(1);
    EXPECT_NEAR(c.volt("Load-1-lPin"), 2.5, 1e-8);
}

TEST(ResistorDip, PullUpTakesThePinBWiresOutForGood)
{
    PartCircuit c(array_into_load("ResistorDip-1", {}, false));
    Pin* b = c.circuit()->getPin(pin_id("ResistorDip-1", 0, 1));
    ASSERT_NE(b->getConnector(), nullptr);
    // Turning pull-up on removes the wire on pin B, so the rail's pin loses it too, while pin A
    // keeps its load wire.
    ASSERT_TRUE(c.set("ResistorDip-1", "PullUp", "true"));
    EXPECT_EQ(b->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Rail-1-outnod")->getConnector(), nullptr);
    EXPECT_NE(c.circuit()->getPin(pin_id("ResistorDip-1", 0, 0))->getConnector(), nullptr);
    // Turning pull-up off again does not bring the removed wire back.
    ASSERT_TRUE(c.set("ResistorDip-1", "PullUp", "false"));
    EXPECT_EQ(b->getConnector(), nullptr);
}

TEST(ResistorDip, TwoArraysPullTowardsTheirOwnVoltagesThroughTheSharedNode)
{
    // Both arrays are 1 kOhm; the first pulls up to the default 5 V, the second to 3.3 V.
    PartCircuit c(
        array_into_load("ResistorDip-1", {{"Resistance", "1000"}, {"PullUp", "true"}}, true)
        + array_into_load("ResistorDip-2", {{"Resistance", "1000"}, {"PullUp", "true"}, {"PuVolt", "3.3"}}, true));
    c.start();
    c.windows(1);
    // 5 V through 1 kOhm into 1 kOhm is 2.5 V; 3.3 V the same way is 1.65 V: each load sees its
    // own array's voltage.
    EXPECT_NEAR(c.volt("Load-1-lPin"), 2.5, 1e-8);
    EXPECT_NEAR(c.volt("Load-2-lPin"), 1.65, 1e-8);

    // Every pin B sits on the shared node, which no run numbers or solves.
    eNode& node = ResistorDip::pullUpNode;
    EXPECT_EQ(c.node(pin_id("ResistorDip-1", 7, 15)), &node);
    EXPECT_EQ(c.node(pin_id("ResistorDip-2", 0, 1)), &node);
    // 16 pins: pin B of each of the 8 resistors in both arrays.
    EXPECT_EQ(node.getPins().size(), 16u);
    EXPECT_EQ(node.getNumber(), 0);
    // The node has number 0 and the matrix is exactly as large as the node list, so the shared
    // node is not among the solved nodes.
    EXPECT_EQ(c.sim()->getMatrix()->getSize(), static_cast<int>(c.sim()->getNodeList().size()));
    EXPECT_EQ(node.getVolt(), 3.3);  // the array stamped last

    // A stop and a new start clear it before the arrays stamp it again.
    const std::size_t entries = node.getEntryCount();
    c.stop();
    c.start();
    c.windows(1);
    // Equal counts show the restart did not add a second set of entries on top of the first.
    EXPECT_EQ(node.getEntryCount(), entries);
    EXPECT_NEAR(c.volt("Load-2-lPin"), 1.65, 1e-8);
}

// The pull-up keeps its voltage behind the new resistance: 5 V through
// 3 kOhm into 1 kOhm is 1.25 V.
TEST(ResistorDip, AResistanceChangeDuringARunRestampsThePullUpCurrent)
{
    PartCircuit c(array_into_load("ResistorDip-1", {{"Resistance", "1000"}, {"PullUp", "true"}}, true));
    c.start();
    c.windows(1);
    // The set returns true but the new pull-up voltage is not used until the run starts again.
    ASSERT_TRUE(c.set("ResistorDip-1", "PuVolt", "3"));  // waits for the next start
    ASSERT_TRUE(c.set("ResistorDip-1", "Resistance", "3000"));
    c.windows(1);
    EXPECT_NEAR(c.volt("Load-1-lPin"), 1.25, 1e-8);
    c.stop();
    c.start();
    c.windows(1);
    // After the restart the 3 V set earlier applies: 3 V through 3 kOhm into 1 kOhm is 3 x 1000 /
    // 4000 = 0.75 V.
    EXPECT_NEAR(c.volt("Load-1-lPin"), 0.75, 1e-8);
}

TEST(ResistorDip, SizeAndPullUpStopARunFirstAndTheCircuitStartsAgain)
{
    PartCircuit c(array_into_load("ResistorDip-1", {{"Resistance", "1000"}, {"PullUp", "true"}}, true));
    c.start();
    c.windows(1);
    StderrCapture err;
    // A refused size leaves the run going and the output unchanged.
    EXPECT_FALSE(c.set("ResistorDip-1", "Size", "257"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(1);
    EXPECT_NEAR(c.volt("Load-1-lPin"), 2.5, 1e-8);

    // An accepted size stops the run; the 4 resistors keep the 1 kOhm resistance.
    ASSERT_TRUE(c.set("ResistorDip-1", "Size", "4"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    expect_resistors(c, "ResistorDip-1", 4, 1000);
    c.start();
    c.windows(1);
    EXPECT_NEAR(c.volt("Load-1-lPin"), 2.5, 1e-8);

    ASSERT_TRUE(c.set("ResistorDip-1", "PullUp", "false"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    // With pull-up off, pin B of resistor 0 has no node at all.
    EXPECT_EQ(c.node(pin_id("ResistorDip-1", 0, 1)), nullptr);
    c.start();
    c.windows(1);
    // No rail was wired for a pulled-up array, so once pull-up is off nothing drives the load: 0
    // V.
    EXPECT_NEAR(c.volt("Load-1-lPin"), 0, 1e-8);
}

TEST(ResistorDip, CircuitAfterCircuitLeavesTheSharedNodeEmpty)
{
    eNode& node = ResistorDip::pullUpNode;
    // Ten circuits in a row share the one static node, so anything a circuit leaves on it would
    // show in the next round.
    for (int n = 0; n < 10; ++n) {
        {
            PartCircuit c(array_into_load("ResistorDip-1", {{"PullUp", "true"}, {"Size", "3"}}, true)
                          + array_into_load("ResistorDip-2", {{"PullUp", "true"}}, true));
            c.start();
            c.windows(1);
            // 11 pins: 3 from the first array and 8 from the second.
            ASSERT_EQ(node.getPins().size(), 11u);
            ASSERT_TRUE(c.set("ResistorDip-2", "Size", "2"));
            // Shrinking the second array to 2 leaves 3 + 2 = 5 pins on the node.
            EXPECT_EQ(node.getPins().size(), 5u);
            EXPECT_EQ(node.getEntryCount(), 0u);  // none of a deleted pin
        }
        // Once the circuit is gone the shared node must hold no pins and no entries and must not
        // be queued.
        EXPECT_TRUE(node.getPins().empty()) << n;
        EXPECT_EQ(node.getEntryCount(), 0u) << n;
        EXPECT_FALSE(node.isQueued()) << n;
    }
}

}  // namespace
