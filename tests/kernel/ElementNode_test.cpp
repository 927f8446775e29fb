// Elements, pins and nodes: pin slots, output registration, the node's
// entries, its row and self-solve, and the queueing of watching elements.

#include <gtest/gtest.h>
#include <ostream>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/CircMatrix.h"
#include "kernel/eResistor.h"

namespace {

class WatchingElement : public eElement
{
public:
    explicit WatchingElement(const std::string& id) : eElement(id) {}
    void voltChanged() override { ++calls; }
    int calls = 0;
};

using ElementNodeTest = KernelTest;

TEST_F(ElementNodeTest, SetNumEpinsNamesAndIndexesNewPinsAndKeepsExistingOnes)
{
    eElement d1("D1");
    d1.setNumEpins(3);
    ASSERT_EQ(d1.getNumEpins(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d1.getEpin(i)->getId(), "D1-ePin" + std::to_string(i));
        EXPECT_EQ(d1.getEpin(i)->getIndex(), i);
    }
    ePin* first = d1.getEpin(0);
    d1.setNumEpins(3);
    EXPECT_EQ(d1.getEpin(0), first);

    ePin own("own", 0);
    d1.setEpin(1, &own);
    d1.setNumEpins(4);
    EXPECT_EQ(d1.getEpin(1), &own);
    EXPECT_EQ(d1.getEpin(3)->getId(), "D1-ePin3");
    EXPECT_THROW(d1.getEpin(4), std::out_of_range);
}

struct OutputIdCase
{
    const char* id;
    bool output;
};

void PrintTo(const OutputIdCase& c, std::ostream* os)
{
    *os << "id \"" << c.id << "\"";
}

class OutputIdTest : public ::testing::TestWithParam<OutputIdCase>
{
};

TEST_P(OutputIdTest, IdDecidesWhetherStateIsSampled)
{
    EXPECT_EQ(eElement::isOutputId(GetParam().id), GetParam().output) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Ids, OutputIdTest,
                         ::testing::Values(OutputIdCase{"Led3", true}, OutputIdCase{"Lamp1", true},
                                           OutputIdCase{"RGB Led-2", true}, OutputIdCase{"Seven Segment-1", true},
                                           OutputIdCase{"Seven Segment-led", false}, OutputIdCase{"7-Seg BCD-4", true},
                                           OutputIdCase{"7-Seg BCD-in", false}, OutputIdCase{"led3", false},
                                           OutputIdCase{"Resistor-1", false}, OutputIdCase{"", false}),
                         tarnek_test::named_by(&OutputIdCase::id));

TEST_F(ElementNodeTest, OutputElementsGetAStatusRecordEachTimeTheyRegister)
{
    TestLed led("Led1");
    eResistor plain("R1");
    ASSERT_EQ(sim->getStatusList().size(), 1u);
    EXPECT_EQ(sim->getStatusList()[0]->name, "Led1");
    EXPECT_EQ(sim->getElementList().front()->getId(), "AnalogClock");
    EXPECT_EQ(sim->getElementList().size(), 3u);
}

TEST_F(ElementNodeTest, DestroyedElementLeavesTheListsAndIsNoLongerSampled)
{
    auto led = std::make_unique<TestLed>("Led1");
    start();
    led.reset();
    EXPECT_EQ(sim->getElementList().size(), 1u);
    // Its record goes with it; the element must not be called.
    sim->runCircuit();
    sim->runCircuit();
    EXPECT_TRUE(sim->getStatusList().empty());
}

// Nodes with an id belong to the Simulator's node list; these reference
// nodes (empty id) stay with the test.
TEST_F(ElementNodeTest, PinVoltageFallsBackToTheFarSideNodeThenZero)
{
    eNode a("");
    eNode b("");
    ePin pin("p", 0);
    EXPECT_EQ(pin.getVolt(), 0);
    b.setVolt(2.5);
    pin.setOtherNode(&b);
    EXPECT_EQ(pin.getVolt(), 2.5);
    a.setVolt(1.0);
    pin.setNode(&a);
    EXPECT_EQ(pin.getVolt(), 1.0);
}

TEST_F(ElementNodeTest, SetNodeMovesThePinBetweenPinLists)
{
    eNode a("");
    eNode b("");
    {
        ePin pin("p", 0);
        pin.setNode(&a);
        pin.setNode(&a);
        EXPECT_EQ(a.getPins().size(), 1u);
        pin.setNode(&b);
        EXPECT_TRUE(a.getPins().empty());
        EXPECT_EQ(b.getPins().size(), 1u);
    }
    EXPECT_TRUE(b.getPins().empty());  // a destroyed pin leaves its node
}

TEST_F(ElementNodeTest, PinWithBothEndsOnOneNodeAddsNoAdmittance)
{
    TestPin* p0 = circuit.terminal("R1-0", "a");
    TestPin* p1 = circuit.terminal("R1-1", "a");
    eResistor r("R1");
    r.setEpin(0, p0);
    r.setEpin(1, p1);
    start();
    eNode* node = p0->getNode();
    ASSERT_EQ(node, p1->getNode());
    EXPECT_TRUE(node->getConnectedNodes().empty());
    sim->runCircuit();
    EXPECT_EQ(node->getTotalAdmit(), 0);
    EXPECT_EQ(node->getVolt(), 0);
}

struct SingleNodeCase
{
    double admittance;
    double current;
    double volt;
};

void PrintTo(const SingleNodeCase& c, std::ostream* os)
{
    *os << c.admittance << " S, " << c.current << " A";
}

class SingleNodeTest : public KernelTest, public ::testing::WithParamInterface<SingleNodeCase>
{
};

// A node alone in its circuit solves V = I / G itself (0 without admittance).
TEST_P(SingleNodeTest, SolvesItsOwnVoltage)
{
    TestPin* p = circuit.terminal("R1-0", "a");
    eResistor r("R1");
    r.setEpin(0, p);
    r.setEpin(1, groundPin("R1-1"));
    TestPin* ps = circuit.terminal("I1-0", "a");
    CurrentSource source("I1", ps, GetParam().current);
    start();
    r.setAdmit(GetParam().admittance);
    sim->runCircuit();
    eNode* node = p->getNode();
    EXPECT_TRUE(node->isSingle());
    EXPECT_DOUBLE_EQ(node->getVolt(), GetParam().volt);
}

INSTANTIATE_TEST_SUITE_P(Values, SingleNodeTest,
                         ::testing::Values(SingleNodeCase{2.0, 1.0, 0.5}, SingleNodeCase{0.0, 1.0, 0.0},
                                           SingleNodeCase{1e-3, 5e-3, 5.0}, SingleNodeCase{-1.0, 1.0, 0.0}),
                         tarnek_test::named_by([](const SingleNodeCase& c) {
                             return tarnek_test::test_name(c.admittance, "S", c.current, "A");
                         }));

TEST_F(ElementNodeTest, AdmittanceTowardGroundLoadsOnlyTheDiagonal)
{
    // a -- 1 S -- b, and a -- 3 S -- ground; 1 A into b.
    TestPin* r1a = circuit.terminal("R1-0", "a");
    TestPin* r1b = circuit.terminal("R1-1", "b");
    TestPin* r2a = circuit.terminal("R2-0", "a");
    eResistor r1("R1");
    eResistor r2("R2");
    r1.setEpin(0, r1a);
    r1.setEpin(1, r1b);
    r2.setEpin(0, r2a);
    r2.setEpin(1, groundPin("R2-1"));
    CurrentSource source("I1", circuit.terminal("I1-0", "b"), 1.0);
    r1.setAdmit(1.0);
    r2.setAdmit(3.0);
    start();
    sim->runCircuit();
    eNode* a = r1a->getNode();
    eNode* b = r1b->getNode();
    EXPECT_EQ(a->getConnectedNodes(), (std::vector<int>{b->getNumber(), 0}));
    EXPECT_DOUBLE_EQ(a->getTotalAdmit(), 4.0);
    // Va = 1/3 V, Vb = Va + 1 V.
    EXPECT_NEAR(a->getVolt(), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(b->getVolt(), 4.0 / 3.0, 1e-12);
}

TEST_F(ElementNodeTest, SetVoltQueuesEachWatcherOnceAndNothingWhenUnchanged)
{
    TestPin* pa = circuit.terminal("W-0", "a");
    TestPin* pb = circuit.terminal("W-1", "b");
    circuit.terminal("X-0", "a");
    circuit.terminal("X-1", "b");
    WatchingElement watcher("W");
    start();
    sim->runCircuit();
    eNode* a = pa->getNode();
    eNode* b = pb->getNode();
    pa->watchNode(&watcher, true);
    pb->watchNode(&watcher, true);
    a->addNonLinear(&watcher);

    // Callbacks run in the callback pass of a settle that solved something;
    // queueing `a` (it has no entries) makes the next settle solve.
    a->setVolt(0);  // unchanged: queues nothing
    a->stampAdmit(pa, 0);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 0);

    a->setVolt(1);
    b->setVolt(2);
    EXPECT_TRUE(a->isVoltUpdated());
    a->stampAdmit(pa, 0);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 1);

    // Still a non-linear element of a: the non-linear pass calls it.
    pa->watchNode(&watcher, false);
    a->setVolt(3);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 2);
}

TEST_F(ElementNodeTest, StampsWithoutAnEntryOnlyMarkAndQueueTheNode)
{
    TestPin* pa = circuit.terminal("R1-0", "a");
    circuit.terminal("R1-1", "a");
    start();
    sim->runCircuit();
    eNode* a = pa->getNode();
    ASSERT_FALSE(a->isQueued());
    a->stampAdmit(pa, 5.0);
    EXPECT_TRUE(a->isQueued());
    a->stampCurrent(pa, 1.0);  // no current entry either
    sim->runCircuit();
    EXPECT_FALSE(a->isQueued());
    EXPECT_EQ(a->getTotalAdmit(), 0);
    EXPECT_EQ(a->getTotalCurrent(), 0);
}

// A pin remembers where its entries sit in its node's lists; a position
// remembered from another node that points at some other pin's entry there
// must not be written through.
TEST_F(ElementNodeTest, StampsReachThePinsOwnEntryWhateverItRemembered)
{
    TestPin* r1 = circuit.terminal("R1-0", "a");
    TestPin* r2 = circuit.terminal("R2-0", "b");
    TestPin* i1 = circuit.terminal("I1-0", "a");
    TestPin* i2 = circuit.terminal("I2-0", "b");
    eResistor first("R1");
    first.setEpin(0, r1);
    first.setEpin(1, groundPin("g1"));
    first.setAdmit(1.0);
    eResistor second("R2");
    second.setEpin(0, r2);
    second.setEpin(1, groundPin("g2"));
    second.setAdmit(1.0);
    CurrentSource source1("I1", i1, 1.0);
    CurrentSource source2("I2", i2, 1.0);
    start();
    sim->runCircuit();
    eNode* a = r1->getNode();
    ASSERT_NE(a, r2->getNode());

    // R2's and I2's pins last stamped entry 0 of node b; on node a, entry 0
    // belongs to R1 and to I1.
    a->addConnection(r2, 0);
    a->addCurrentEntry(i2);
    a->stampAdmit(r2, 4.0);
    a->stampCurrent(i2, 2.0);
    sim->runCircuit();
    EXPECT_DOUBLE_EQ(a->getTotalAdmit(), 5.0);
    EXPECT_DOUBLE_EQ(a->getTotalCurrent(), 3.0);
    EXPECT_DOUBLE_EQ(a->getVolt(), 0.6);
}

TEST_F(ElementNodeTest, PauseAndResumeEventKeepTheRemainingDelay)
{
    std::vector<std::string> log;
    EventProbe probe("E", &log);
    start();
    probe.pauseEvent();  // nothing queued: keeps 0
    probe.resumeEvent();
    EXPECT_EQ(probe.getEventTime(), 0u);

    sim->addEvent(5000, &probe);
    probe.pauseEvent();
    EXPECT_EQ(probe.getEventTime(), 0u);
    sim->runCircuit();  // time moves on by one reactive step
    const std::uint64_t now = sim->getSimTime();
    probe.resumeEvent();
    EXPECT_EQ(probe.getEventTime(), now + 5000);
}

}  // namespace
