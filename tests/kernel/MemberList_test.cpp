// The Simulator's element and update lists: members in the order they
// joined, each once, through removals in bulk (a subcircuit freed whole)
// and through walks that members join and leave; the run initialises,
// stamps and updates the members left in that order.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "kernel/MemberList.h"

namespace {

struct Item
{
    int number;
};

std::vector<Item> numbered(int count)
{
    std::vector<Item> items;
    for (int n = 0; n < count; ++n)
        items.push_back(Item{n});
    return items;
}

std::vector<int> numbers(const std::vector<Item*>& members)
{
    std::vector<int> result;
    for (const Item* item : members)
        result.push_back(item ? item->number : -1);
    return result;
}

std::vector<int> range(int from, int to, int step = 1)
{
    std::vector<int> result;
    for (int n = from; n < to; n += step)
        result.push_back(n);
    return result;
}

TEST(MemberList, KeepsTheJoiningOrderAndEachMemberOnce)
{
    std::vector<Item> items = numbered(6);
    MemberList<Item> list;
    for (Item& item : items)
        EXPECT_TRUE(list.add(&item));
    EXPECT_FALSE(list.add(&items[2]));
    EXPECT_TRUE(list.remove(&items[1]));
    EXPECT_FALSE(list.remove(&items[1]));
    EXPECT_TRUE(list.remove(&items[4]));
    // One that left and joins again comes last.
    EXPECT_TRUE(list.add(&items[1]));
    EXPECT_EQ(numbers(list.members()), (std::vector<int>{0, 2, 3, 5, 1}));
    EXPECT_EQ(list.size(), 5u);
    EXPECT_TRUE(list.contains(&items[1]));
    EXPECT_FALSE(list.contains(&items[4]));
}

TEST(MemberList, FindsEveryMemberAfterMostLeaveInJoiningOrder)
{
    // The holes are closed on the way (they come to outnumber the members):
    // the members left are still found where they moved to.
    std::vector<Item> items = numbered(1000);
    MemberList<Item> list;
    for (Item& item : items)
        list.add(&item);
    for (int n = 0; n < 900; ++n)
        ASSERT_TRUE(list.remove(&items[n])) << n;
    EXPECT_EQ(numbers(list.members()), range(900, 1000));
    for (int n = 900; n < 1000; n += 2)
        ASSERT_TRUE(list.remove(&items[n])) << n;
    EXPECT_EQ(numbers(list.members()), range(901, 1000, 2));
    EXPECT_FALSE(list.contains(&items[900]));
    EXPECT_TRUE(list.contains(&items[999]));
}

TEST(MemberList, AWalkReachesMembersThatJoinAndNotThoseThatLeaveBeforeTheirTurn)
{
    std::vector<Item> items = numbered(6);
    MemberList<Item> list;
    for (int n = 0; n < 4; ++n)
        list.add(&items[n]);
    std::vector<int> visited;
    list.forEach([&](Item* item) {
        visited.push_back(item->number);
        if (item->number == 0) {
            // More holes than members: they stay until the walk ends.
            list.remove(&items[0]);
            list.remove(&items[1]);
            list.remove(&items[2]);
            list.add(&items[4]);
        }
        if (item->number == 4)
            list.add(&items[5]);
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 3, 4, 5}));
    EXPECT_EQ(numbers(list.members()), (std::vector<int>{3, 4, 5}));
}

// Records where the run's calls reach it.
class OrderedElement : public eElement, public Updatable
{
public:
    OrderedElement(int number, std::vector<std::string>* log) : eElement("E" + std::to_string(number)), log(log)
    {
        Simulator::self()->addUpdatable(this);
    }
    void initialize() override { log->push_back("init " + getId()); }
    void stamp() override { log->push_back("stamp " + getId()); }
    void updateStep() override { log->push_back("update " + getId()); }
    std::vector<std::string>* log;
};

using SimulatorListsTest = KernelTest;

TEST_F(SimulatorListsTest, ElementsFreedInBulkLeaveTheRestInTheirOrder)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<OrderedElement>> elements;
    for (int n = 0; n < 300; ++n)
        elements.push_back(std::make_unique<OrderedElement>(n, &log));
    // Freed in the order they were made, as a subcircuit frees its inner
    // components: all but every hundredth.
    std::vector<std::string> kept;
    for (int n = 0; n < 300; ++n) {
        if (n % 100 == 0)
            kept.push_back("E" + std::to_string(n));
        else
            elements[static_cast<std::size_t>(n)].reset();
    }
    std::vector<std::string> ids;
    for (const eElement* element : sim->getElementList())
        ids.push_back(element->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"AnalogClock", "E0", "E100", "E200"}));

    start();
    EXPECT_NE(out.text().find("Initializing 4\teElements \ninitializing  AnalogClock\ninitializing  E0\n"
                              "initializing  E100\ninitializing  E200\n"),
              std::string::npos);
    EXPECT_EQ(log,
              (std::vector<std::string>{"init E0", "init E100", "init E200", "stamp E0", "stamp E100", "stamp E200"}));

    // Freed while the run is paused: the next window updates the rest.
    ASSERT_TRUE(sim->pauseSim());
    elements[100].reset();
    sim->resumeSim();
    log.clear();
    sim->runCircuit();
    EXPECT_EQ(log, (std::vector<std::string>{"update E0", "update E200"}));
    EXPECT_EQ(sim->getUpdateList().size(), 3u);  // the clock and the two
}

}  // namespace
