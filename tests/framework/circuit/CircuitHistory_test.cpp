// Change records and the change history.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestSupport.h"

namespace {

CompStateChange change(const std::string& id, const std::string& name, const std::string& state)
{
    return {id, name, state, ""};
}

TEST(CircuitHistoryTest, RecordChangeOnAFreshHistory)
{
    // The history index starts at -1 while no step exists; the first recorded step moves it to 0.
    Loaded loaded = load(item("Resistor", "R-1"));
    EXPECT_EQ(loaded->getHistoryIndex(), -1);
    loaded->removeComponent(loaded->getComponent("R-1"));
    ASSERT_EQ(loaded->getRemoved().size(), 1u);

    // recordChange pushes a step at once: the change list is emptied, and the component removed
    // above is dropped for good instead of being kept for an undo.
    loaded->recordChange("Package-1", "Package_File", "/x/y.package");
    ASSERT_EQ(loaded->getHistory().size(), 1u);
    EXPECT_EQ(loaded->getHistory()[0],
              std::vector<CompStateChange>{change("Package-1", "Package_File", "/x/y.package")});
    EXPECT_EQ(loaded->getHistoryIndex(), 0);
    EXPECT_TRUE(loaded->getChangeList().empty());
    EXPECT_TRUE(loaded->getRemoved().empty());  // gone for good
}

TEST(CircuitHistoryTest, NoStepWhileAWireIsDrawnOrWithoutChanges)
{
    Loaded loaded = load(item("Resistor", "R-1"));
    // Nothing has changed since the load, so no step is pushed.
    loaded->pushChangeHistory();
    EXPECT_TRUE(loaded->getHistory().empty());

    loaded->addStateChange("R-1", "Resistance", "1 k");
    // While a wire is being drawn, the push is held back and the pending resistance change stays
    // in the change list. It goes into a step only after the connector is cancelled.
    loaded->startConnector(loaded->getPin("R-1-lPin"));
    loaded->pushChangeHistory();
    EXPECT_TRUE(loaded->getHistory().empty());
    EXPECT_EQ(loaded->getChangeList().size(), 1u);
    loaded->cancelConnector();
    loaded->pushChangeHistory();
    EXPECT_EQ(loaded->getHistory().size(), 1u);
}

TEST(CircuitHistoryTest, APushDropsTheStepsAfterTheCurrentOne)
{
    Loaded loaded = load("");
    for (const char* id : {"A", "B", "C"})
        loaded->recordChange(id, "p", "");
    ASSERT_EQ(loaded->getHistory().size(), 3u);
    // Going back to step 0 and recording again discards B and C, so three steps become A then D,
    // with the index on D.
    loaded->setHistoryIndex(0);
    loaded->recordChange("D", "p", "");
    ASSERT_EQ(loaded->getHistory().size(), 2u);
    EXPECT_EQ(loaded->getHistory()[0][0].itemId, "A");
    EXPECT_EQ(loaded->getHistory()[1][0].itemId, "D");
    EXPECT_EQ(loaded->getHistoryIndex(), 1);
}

TEST(CircuitHistoryTest, TheOldestStepGoesBeyondTheLimit)
{
    Loaded loaded = load("");
    const int limit = loaded->getHistoryLimit();
    // Recording limit + 1 steps drops the first one, "0". That leaves exactly limit steps,
    // starting with "1", and the index on the last step.
    for (int i = 0; i <= limit; ++i)
        loaded->recordChange(std::to_string(i), "p", "");
    EXPECT_EQ(static_cast<int>(loaded->getHistory().size()), limit);
    EXPECT_EQ(loaded->getHistory().front()[0].itemId, "1");
    EXPECT_EQ(loaded->getHistoryIndex(), limit - 1);
}

TEST(CircuitHistoryTest, StateChangesAgainstTheSnapshots)
{
    Loaded loaded =
        load(item("Resistor", "R-1") + item("Resistor", "R-2") + item("Resistor", "R-3") + item("Node", "J")
             + wire("W1", "R-1-lPin", "J-0") + wire("W2", "R-2-lPin", "J-1") + wire("W3", "R-3-lPin", "J-2"));
    // With empty snapshots every item counts as new: R-1, R-2, R-3 and J first, then the three
    // wires, each in load order.
    loaded->reportStateChanges();
    const std::vector<CompStateChange> appeared = {
        change("R-1", "__COMP_STATE_NEW__", ""), change("R-2", "__COMP_STATE_NEW__", ""),
        change("R-3", "__COMP_STATE_NEW__", ""), change("J", "__COMP_STATE_NEW__", ""),
        change("W1", "__COMP_STATE_NEW__", ""),  change("W2", "__COMP_STATE_NEW__", ""),
        change("W3", "__COMP_STATE_NEW__", "")};
    EXPECT_EQ(loaded->getChangeList(), appeared);

    // With everything in the snapshots but one resistor and one wire taken
    // out: wires are reported before components.
    loaded->pushChangeHistory();
    Component* r1 = loaded->getComponent("R-1");
    // Snapshots of the whole circuit are taken first, so only R-1 and the third wire (W3) differ
    // afterwards. The saved text set before the removal ends up in R-1's record.
    loaded->setSnapshots(loaded->getConnectors(), loaded->getComponents(), loaded->getNodes());
    loaded->setSavedState(r1, "<item saved />");
    loaded->removeComponent(r1);
    loaded->removeConnector(loaded->getConnectors().at(2));
    loaded->reportStateChanges();
    EXPECT_EQ(loaded->getChangeList(),
              (std::vector<CompStateChange>{change("W3", "__COMP_STATE_NEW__", ""),
                                            change("R-1", "__COMP_STATE_NEW__", "<item saved />")}));
}

}  // namespace
