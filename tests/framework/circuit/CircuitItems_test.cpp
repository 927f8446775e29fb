// Item creation by type, and the host's attribute updates with their
// results.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestSupport.h"
#include "framework/ItemRegistry.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CreateItemTest, BuildsThroughTheCurrentRegistry)
{
    Loaded loaded = load("");
    // After a load, current_item_registry points at this circuit's own registry, so createItem
    // builds through it.
    EXPECT_EQ(current_item_registry, loaded->getRegistry());

    // With the store flag the new item is entered under its id, so getItem finds it. It is not
    // added to the component list, so the test owns it and must delete it.
    Component* made = loaded->createItem("Resistor", "R-5", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getItemType(), "Resistor");
    EXPECT_EQ(made->getId(), "R-5");
    EXPECT_EQ(loaded->getItem("R-5"), made);
    EXPECT_EQ(loaded->getComponent("R-5"), nullptr);  // the loader enters components, not creation
    delete made;

    struct Case
    {
        std::string type;
        bool store;
        bool entered;
    };
    // Every row yields no item. The store flag alone decides whether the id is entered, and
    // getItem never returns anything for these ids.
    const std::vector<Case> cases = {
        {"Unknown", true, true},  // entered with no item
        {"Unknown", false, false},
        {"Capacitor", true, true},  // a row without class in this build
        {"resistor", true, true},   // types compare exactly
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each row a fresh id, for example "Unknown-1" and then
        // "Unknown-2", so one row's entry cannot affect the next.
        const std::string id = c.type + "-" + std::to_string(++n);
        EXPECT_EQ(loaded->createItem(c.type, id, c.store), nullptr) << c.type;
        EXPECT_EQ(loaded->hasItemId(id), c.entered) << c.type;
        EXPECT_EQ(loaded->getItem(id), nullptr) << c.type;
    }
}

class SetAttributeTest : public ::testing::Test
{
protected:
    // The fixture loads one item of each kind the tests update. The two Push types share a word in
    // their ids, and Push-9 is an And Gate.
    SetAttributeTest()
        : loaded(load(item("Push", "Push-1") + item("Switch", "Switch-1") + item("Push", "Push-Switch-2")
                      + item("And Gate", "Push-9") + item("Resistor", "R-1", "Resistance=\"100\" ")
                      + item("Battery", "Battery-1") + item("Potentiometer", "Pot-1")))
    {
        // Clears every changed flag the load set, so a test sees only the flags its own updates
        // raise.
        for (Component* comp : loaded->getComponents())
            comp->changed = false;
    }

    Loaded loaded;
};

TEST_F(SetAttributeTest, PushButtonsTakeUpAndDownOnly)
{
    auto* push = loaded.get<FakePush>("Push-1");
    struct Case
    {
        Lines list;
        int result;
        Lines states;
    };
    // Every row acts on the same button, so states accumulates across rows and each row lists the
    // whole history. Only the exact words "Down" and "Up" return 1. A list holding just the id
    // returns 0, and so does a lower-case "down".
    const std::vector<Case> cases = {
        {{"Push-1", "Down", "x"}, 1, {"Down"}},
        {{"Push-1", "Up"}, 1, {"Down", "Up"}},
        {{"Push-1"}, 0, {"Down", "Up"}},
        {{"Push-1", "Sideways", "1"}, 0, {"Down", "Up"}},
        {{"Push-1", "down", "1"}, 0, {"Down", "Up"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loaded->setAttribute(c.list), c.result) << c.list.size();
        EXPECT_EQ(push->states, c.states);
    }
    // An id with both words is a button.
    EXPECT_EQ(loaded->setAttribute({"Push-Switch-2", "Down", ""}), 1);
    EXPECT_EQ(loaded.get<FakePush>("Push-Switch-2")->states, Lines{"Down"});
    // A "Push" id whose class takes no button state: nothing took it.
    EXPECT_EQ(loaded->setAttribute({"Push-9", "Down", ""}), 0);
}

TEST_F(SetAttributeTest, AnyUpdateOfASwitchTogglesIt)
{
    auto* sw = loaded.get<FakeSwitch>("Switch-1");
    // For a switch, the words after the id are ignored, even when there are none. Each call
    // toggles once and returns 1, giving 2 toggles here.
    EXPECT_EQ(loaded->setAttribute({"Switch-1"}), 1);
    EXPECT_EQ(loaded->setAttribute({"Switch-1", "Anything", "at all"}), 1);
    EXPECT_EQ(sw->toggles, 2);
}

TEST_F(SetAttributeTest, PropertiesBySetNameAndTheirResults)
{
    auto* resistor = loaded.get<FakeResistor>("R-1");
    struct Case
    {
        Lines list;
        int result;
        double ohms;
        bool changed;
    };
    // The rows run in order on one resistor, so ohms carries over from row to row. "1 k" gives
    // 1000. The "many" row returns 0 and keeps 1000, yet still raises changed. Rows with a wrong
    // property name, no value, an unknown id or an empty list raise nothing.
    const std::vector<Case> cases = {
        {{"R-1", "Resistance", "220"}, 1, 220, true},
        {{"R-1", "Resistance", "1 k"}, 1, 1000, true},
        // Not applied: the value stays, but the request came first.
        {{"R-1", "Resistance", "many"}, 0, 1000, true},
        {{"R-1", "Resistanc", "5"}, 0, 1000, false},   // no such property
        {{"R-1", "Resistance"}, 0, 1000, false},       // no value
        {{"R-2", "Resistance", "5"}, 0, 1000, false},  // no such component
        {{}, 0, 1000, false},
    };
    for (const Case& c : cases) {
        // Resets the flag before each row, so changed reflects only that row's call.
        resistor->Component::changed = false;
        // Captures error output for the row, so rejected values print nothing while the test runs.
        StderrCapture err;
        EXPECT_EQ(loaded->setAttribute(c.list), c.result) << (c.list.size() > 2 ? c.list[2] : "");
        EXPECT_DOUBLE_EQ(resistor->getResistance(), c.ohms);
        EXPECT_EQ(resistor->Component::changed.load(), c.changed);
    }
}

TEST_F(SetAttributeTest, ABaseGroupPropertyIsReachableToo)
{
    // mainComp is not a resistor property, yet setAttribute finds it by name all the same and
    // returns 1.
    EXPECT_EQ(loaded->setAttribute({"R-1", "mainComp", "true"}), 1);
    EXPECT_TRUE(loaded->getComponent("R-1")->isMainComp());
}

TEST_F(SetAttributeTest, AFailingSetterGivesZeroAndReleasesTheLock)
{
    StderrCapture err;
    // The setter's failure becomes a 0 result and one error line naming the component, the
    // property and the rejected value.
    EXPECT_EQ(loaded->setAttribute({"Battery-1", "Volt", "boom"}), 0);
    EXPECT_EQ(lines_of(err.text()), Lines{"Circuit::setAttribute: Battery-1 Volt: cannot take boom"});
    // try_lock succeeds only if setAttribute released the mutex after the failure. The following
    // good update then returns 1.
    EXPECT_TRUE(loaded->getMutex().try_lock());
    loaded->getMutex().unlock();
    EXPECT_EQ(loaded->setAttribute({"Battery-1", "Volt", "9"}), 1);
}

TEST_F(SetAttributeTest, DialValueRunsTheUpdateAtOnceWhileStopped)
{
    auto* dial = loaded.get<FakeDial>("Pot-1");
    const int before = dial->recomputed;
    // The simulation is not running, so the value change is computed on the spot: recomputed rises
    // by exactly one and valueChanged stays false.
    EXPECT_EQ(loaded->setAttribute({"Pot-1", "Value", "3"}), 1);
    EXPECT_EQ(dial->recomputed, before + 1);
    EXPECT_FALSE(dial->valueChanged);
}

// A probe takes the id of the part it measures; a press or flip goes on to
// the part that takes it, wherever the probe stands.
TEST(SetAttributeSharedIdTest, APressOrFlipPassesAProbeSharingTheId)
{
    // Both load orders are tried, so the result cannot depend on whether the probe or the part is
    // met first under the shared id.
    for (const bool probeFirst : {true, false}) {
        const std::string probes =
            item("Probe", "Push-1", "voltMes=\"pinP0\" ") + item("Probe", "Switch-1", "voltMes=\"pinP0\" ");
        const std::string parts = item("Push", "Push-1") + item("Switch", "Switch-1");
        Loaded loaded = load(probeFirst ? probes + parts : parts + probes);
        EXPECT_EQ(loaded->setAttribute({"Push-1", "Down", ""}), 1) << probeFirst;
        EXPECT_EQ(loaded->setAttribute({"Switch-1", "x", ""}), 1) << probeFirst;
        // Each push must hold a single "Down" and each switch a single toggle. That holds only if
        // the probes took neither update.
        for (Component* component : loaded->getComponents()) {
            if (auto* push = dynamic_cast<FakePush*>(component)) {
                EXPECT_EQ(push->states, Lines{"Down"}) << probeFirst;
            }
            if (auto* sw = dynamic_cast<FakeSwitch*>(component)) {
                EXPECT_EQ(sw->toggles, 1) << probeFirst;
            }
        }
    }
    // Only probes under the id: nothing took the press.
    Loaded alone = load(item("Probe", "Push-2", "voltMes=\"pinP0\" "));
    EXPECT_EQ(alone->setAttribute({"Push-2", "Down", ""}), 0);
    // Switch-2 is not in this circuit at all, so the flip finds nothing and returns 0.
    EXPECT_EQ(alone->setAttribute({"Switch-2", "x", ""}), 0);
}

TEST(SetAttributeSharedIdTest, AProbeSharingAnIdDoesNotHideThePart)
{
    Loaded loaded = load(item("Probe", "R-1", "voltMes=\"lPin\" ") + item("Resistor", "R-1"));
    ASSERT_EQ(loaded->getComponents().size(), 2u);
    EXPECT_EQ(loaded->getComponents()[0]->getItemType(), "Probe");  // met first
    // The property update skips the probe at index 0 and reaches the resistor at index 1.
    EXPECT_EQ(loaded->setAttribute({"R-1", "Resistance", "47"}), 1);
    auto* resistor = dynamic_cast<FakeResistor*>(loaded->getComponents()[1]);
    ASSERT_NE(resistor, nullptr);
    EXPECT_DOUBLE_EQ(resistor->getResistance(), 47);
}

}  // namespace
