// The two-pin data channel: at a run's start it clears its counters and
// watches the nodes of both pins; it reports its pin's bus flag; it leaves
// the update list when destroyed.

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/dataChannel.h"

namespace {

// A channel as a derived class sees it: counts its voltage callbacks and
// reaches the fields the kernel leaves to it.
class CountingChannel : public dataChannel
{
public:
    explicit CountingChannel(const std::string& id) : dataChannel(this, id) {}
    void voltChanged() override { ++calls; }
    void setCounters(int first, int second)
    {
        m_counter = first;
        m_secondCounter = second;
    }
    int counterSum() const { return m_counter + m_secondCounter; }
    void setPin(ePin* pin) { m_pin = pin; }
    int calls = 0;
};

bool on_update_list(const Simulator& sim, const Updatable* updatable)
{
    const auto& list = sim.getUpdateList();
    return std::find(list.begin(), list.end(), updatable) != list.end();
}

struct WatchCase
{
    const char* name;
    int changedPin;  // the pin whose node changes its voltage
};

void PrintTo(const WatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataChannelWatchTest : public KernelTest, public ::testing::WithParamInterface<WatchCase>
{
};

TEST_P(DataChannelWatchTest, AVoltageChangeOnEitherPinsNodeReachesTheChannel)
{
    TestPin* pins[] = {circuit.terminal("DC-0", "a"), circuit.terminal("DC-1", "b")};
    circuit.terminal("X-0", "a");
    circuit.terminal("X-1", "b");
    CountingChannel channel("DC");
    channel.setEpin(0, pins[0]);
    channel.setEpin(1, pins[1]);
    channel.setCounters(3, 4);
    start();
    EXPECT_EQ(channel.counterSum(), 0);
    sim->runCircuit();
    ASSERT_EQ(channel.calls, 0);

    TestPin* changed = pins[GetParam().changedPin];
    changed->getNode()->setVolt(1);
    changed->getNode()->stampAdmit(changed, 0);  // makes the next settle solve
    sim->runCircuit();
    EXPECT_EQ(channel.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Pins, DataChannelWatchTest,
                         ::testing::Values(WatchCase{"FirstPin", 0}, WatchCase{"SecondPin", 1}),
                         tarnek_test::named_by(&WatchCase::name));

using DataChannelTest = KernelTest;

// Pin slots left empty, or pins without a node, are skipped at the start.
TEST_F(DataChannelTest, EmptySlotsAndUnboundPinsAreSkipped)
{
    CountingChannel empty("DC1");
    ASSERT_EQ(empty.getNumEpins(), 2);
    EXPECT_EQ(empty.getEpin(0), nullptr);
    EXPECT_EQ(empty.getEpin(1), nullptr);
    CountingChannel unbound("DC2");
    ePin loose("DC2-0", 0);
    unbound.setEpin(0, &loose);
    start();
    sim->runCircuit();
    EXPECT_EQ(empty.calls, 0);
    EXPECT_EQ(unbound.calls, 0);
}

TEST_F(DataChannelTest, ReportsTheBusFlagOfItsPin)
{
    CountingChannel channel("DC");
    EXPECT_FALSE(channel.isBus());
    TestPin* pin = circuit.addPin("P-0");
    channel.setPin(pin);
    EXPECT_FALSE(channel.isBus());
    pin->bus = true;
    EXPECT_TRUE(channel.isBus());
}

// Only its owner puts it on the update list; destruction takes it off.
TEST_F(DataChannelTest, LeavesTheUpdateListWhenDestroyed)
{
    auto channel = std::make_unique<CountingChannel>("DC");
    const Updatable* updatable = channel.get();
    EXPECT_FALSE(on_update_list(*sim, updatable));
    sim->addUpdatable(channel.get());
    ASSERT_TRUE(on_update_list(*sim, updatable));
    channel.reset();
    EXPECT_FALSE(on_update_list(*sim, updatable));
    sim->runCircuit();  // nothing left that points at it
}

}  // namespace
