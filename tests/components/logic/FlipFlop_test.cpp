// The flip-flops with rails on every input: the rule of each kind on clock
// edges, set and reset at any time, their polarity and its hand-over to the
// step, the trigger modes, the clock inversion and the random start state.

#include <algorithm>
#include <ostream>
#include <utility>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/logic/FlipFlopBase.h"
#include "components/passive/Clock.h"
#include "utils/processRandom.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// The inputs of each kind, in pin order, and the positions of its set,
// reset and clock inputs.
struct Kind
{
    std::string type;
    std::vector<std::string> inputs;
    std::string set, reset, clock;
};

Kind kind_of(const std::string& type)
{
    if (type == "FlipFlopJK")
        return {type, {"F-1-in0", "F-1-in1", "F-1-in2", "F-1-in3", "F-1-in4"}, "F-1-in2", "F-1-in3", "F-1-in4"};
    if (type == "FlipFlopRS")
        return {type, {"F-1-in0", "F-1-in1", "F-1-in2"}, "F-1-in0", "F-1-in1", "F-1-in2"};
    return {type, {"F-1-in0", "F-1-in1", "F-1-in2", "F-1-in3"}, "F-1-in1", "F-1-in2", "F-1-in3"};
}

// The flip-flop "F-1" of `type` with a rail on every input: data and clock
// at 0 V, set and reset at `setReset` (inactive at 5 V with the default
// polarity).
class FlipFlop
{
public:
    explicit FlipFlop(const std::string& type, const Attributes& attributes = {}, const char* setReset = "5")
        : kind(kind_of(type)), c(circuit(kind, attributes, setReset))
    {
    }

    static std::string circuit(const Kind& k, const Attributes& attributes, const char* setReset)
    {
        std::string text = item(k.type, "F-1", attributes);
        for (const std::string& pin : k.inputs)
            text += rail_on(pin, pin == k.set || pin == k.reset ? setReset : "0");
        return text;
    }

    void start() { start_window(c); }
    void level(const std::string& pin, bool high) { drive_window(c, pin, high); }
    // A low-high clock pulse: one rising edge.
    void pulse()
    {
        level(kind.clock, true);
        level(kind.clock, false);
    }
    // Pulls the (active low) set or reset pin low and releases it.
    void tap(const std::string& pin)
    {
        level(pin, false);
        level(pin, true);
    }
    // Set and reset to one level in the same window.
    void setAndReset(bool high)
    {
        ASSERT_TRUE(drive(c, kind.set, high));
        ASSERT_TRUE(drive(c, kind.reset, high));
        c.windows(1);
    }
    bool q() { return out_high(c, "F-1-out0"); }
    bool nq() { return out_high(c, "F-1-out1"); }
    // Q as 1 or 0, checked complementary.
    int state()
    {
        EXPECT_NE(q(), nq()) << "Q and !Q are not complementary";
        return q() ? 1 : 0;
    }
    FlipFlopBase* device() { return c.get<FlipFlopBase>("F-1"); }

    Kind kind;
    PartCircuit c;
};

struct DEdgeCase
{
    bool rising;
    bool d;
    int q;  // after the edge, from Q = !d before it
};

void PrintTo(const DEdgeCase& c, std::ostream* os)
{
    *os << (c.rising ? "rising" : "falling") << " edge, D " << c.d;
}

class DEdges : public ::testing::TestWithParam<DEdgeCase>
{
};

TEST_P(DEdges, OnlyARisingEdgeTakesD)
{
    const DEdgeCase& k = GetParam();
    FlipFlop f("FlipFlopD");
    f.start();
    f.level("F-1-in0", !k.d);
    f.pulse();
    ASSERT_EQ(f.state(), k.d ? 0 : 1);
    if (!k.rising)
        f.level(f.kind.clock, true);
    // D changes while the clock stays where it is: nothing.
    f.level("F-1-in0", k.d);
    EXPECT_EQ(f.state(), k.d ? 0 : 1);
    f.level(f.kind.clock, k.rising);
    EXPECT_EQ(f.state(), k.q);
}

INSTANTIATE_TEST_SUITE_P(FlipFlopD, DEdges,
                         ::testing::Values(DEdgeCase{true, true, 1}, DEdgeCase{true, false, 0},
                                           DEdgeCase{false, true, 0}, DEdgeCase{false, false, 1}),
                         tarnek_test::named_by([](const DEdgeCase& c) {
                             return tarnek_test::test_name(c.rising ? "Rising" : "Falling", "D", int(c.d));
                         }));

struct JkCase
{
    bool j, k;
    int before, after;
};

void PrintTo(const JkCase& c, std::ostream* os)
{
    *os << "J " << c.j << ", K " << c.k << ", Q " << c.before;
}

class JkEdges : public ::testing::TestWithParam<JkCase>
{
};

TEST_P(JkEdges, SetResetToggleAndHold)
{
    const JkCase& k = GetParam();
    FlipFlop f("FlipFlopJK");
    f.start();
    f.tap(k.before ? f.kind.set : f.kind.reset);
    ASSERT_EQ(f.state(), k.before);
    f.level("F-1-in0", k.j);
    f.level("F-1-in1", k.k);
    EXPECT_EQ(f.state(), k.before) << "J and K act on clock edges only";
    f.pulse();
    EXPECT_EQ(f.state(), k.after);
}

INSTANTIATE_TEST_SUITE_P(FlipFlopJK, JkEdges,
                         ::testing::Values(JkCase{true, false, 0, 1}, JkCase{true, false, 1, 1},
                                           JkCase{false, true, 1, 0}, JkCase{false, true, 0, 0},
                                           JkCase{true, true, 0, 1}, JkCase{true, true, 1, 0},
                                           JkCase{false, false, 0, 0}, JkCase{false, false, 1, 1}),
                         tarnek_test::named_by([](const JkCase& c) {
                             return tarnek_test::test_name("J", int(c.j), "K", int(c.k), "Q", c.before);
                         }));

TEST(FlipFlopT, THighTogglesOnEveryRisingEdgeAndTLowHolds)
{
    FlipFlop f("FlipFlopT");
    f.start();
    f.tap(f.kind.reset);
    f.level("F-1-in0", true);
    for (int edge = 1; edge <= 4; ++edge) {
        f.level(f.kind.clock, true);
        EXPECT_EQ(f.state(), edge % 2) << "edge " << edge;
        f.level(f.kind.clock, false);
        EXPECT_EQ(f.state(), edge % 2) << "after the falling edge " << edge;
    }
    f.level("F-1-in0", false);
    f.pulse();
    f.pulse();
    EXPECT_EQ(f.state(), 0);
}

// Set and reset act at once, without a clock edge, on the D, JK and T kinds:
// both active give Q and !Q high; released, the outputs stay until the next
// clock event.
class SetReset : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SetReset, ActAtAnyTimeAndBothActiveDriveBothOutputsHigh)
{
    FlipFlop f(GetParam());
    f.start();
    f.level(f.kind.set, false);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.set, true);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.reset, false);
    EXPECT_EQ(f.state(), 0);
    f.level(f.kind.set, false);
    EXPECT_TRUE(f.q());
    EXPECT_TRUE(f.nq());
    // Held active, they win over the clock.
    f.pulse();
    EXPECT_TRUE(f.q() && f.nq());
    f.setAndReset(true);
    EXPECT_TRUE(f.q() && f.nq()) << "released: the outputs stay";
    f.level("F-1-in0", true);  // D high, J high, T high
    f.pulse();
    EXPECT_NE(f.q(), f.nq()) << "the next clock event applies the kind's rule";
}

INSTANTIATE_TEST_SUITE_P(FlipFlop, SetReset, ::testing::Values("FlipFlopD", "FlipFlopJK", "FlipFlopT"),
                         tarnek_test::named_by_value());

// After set and reset were active together, JK reads Q high and T reads !Q
// high: with J and K (T) high the next edge gives Q low (high).
TEST(FlipFlop, AfterBothWereActiveJkReadsQHighAndTReadsNotQHigh)
{
    for (const auto& [type, after] : {std::pair<const char*, int>{"FlipFlopJK", 0}, {"FlipFlopT", 1}}) {
        FlipFlop f(type);
        f.start();
        f.setAndReset(false);
        f.setAndReset(true);
        ASSERT_TRUE(f.q() && f.nq());
        f.level("F-1-in0", true);
        f.level("F-1-in1", true);  // K, or the T kind's (released) set pin
        f.pulse();
        EXPECT_EQ(f.state(), after) << type;
    }
}

TEST(FlipFlop, ResetInvertedFalseMakesSetAndResetActiveHigh)
{
    FlipFlop f("FlipFlopD", {{"Reset_Inverted", "false"}}, "0");
    EXPECT_FALSE(f.device()->getSetPin()->isInverted());
    f.start();
    f.level(f.kind.set, true);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.set, false);
    f.level(f.kind.reset, true);
    EXPECT_EQ(f.state(), 0);
}

// During a run the new polarity reaches the pins at the start of the next
// step window, and the flip-flop evaluates with it there.
TEST(FlipFlop, ResetInvertedChangedDuringARunActsAtTheNextWindow)
{
    FlipFlop f("FlipFlopD", {}, "0");
    f.start();
    ASSERT_TRUE(f.c.set("F-1", "Reset_Inverted", "false"));
    EXPECT_EQ(f.c.prop("F-1", "Reset_Inverted"), "false");
    EXPECT_TRUE(f.device()->getSetPin()->isInverted()) << "not in the middle of a run";
    f.c.windows(1);
    EXPECT_FALSE(f.device()->getSetPin()->isInverted());
    EXPECT_FALSE(f.device()->getResetPin()->isInverted());
    // Both rails at 0 V now read inactive: the clock acts again.
    f.level("F-1-in0", true);
    f.pulse();
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.reset, true);
    EXPECT_EQ(f.state(), 0);
}

TEST(FlipFlop, UseRsFalseTakesSetAndResetOffTheirWiresAndIgnoresThem)
{
    FlipFlop f("FlipFlopT", {}, "0");
    f.start();
    ASSERT_TRUE(f.c.set("F-1", "UseRS", "false"));
    EXPECT_EQ(f.c.circuit()->getPin(f.kind.set)->getConnector(), nullptr);
    EXPECT_EQ(f.c.circuit()->getPin(f.kind.reset)->getConnector(), nullptr);
    // The nodes stay until the next start; their active levels are ignored.
    f.level("F-1-in0", true);
    const int before = f.state();
    f.pulse();
    EXPECT_EQ(f.state(), 1 - before);
}

TEST(FlipFlopRS, ActsOnClockEventsOnly)
{
    FlipFlop f("FlipFlopRS", {{"Reset_Inverted", "false"}}, "0");
    EXPECT_EQ(f.device()->getProperty("UseRS"), nullptr);
    f.start();
    f.level(f.kind.set, true);
    f.state();
    f.level(f.kind.clock, true);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.set, false);
    f.level(f.kind.reset, true);
    EXPECT_EQ(f.state(), 1) << "between clock events reset does nothing";
    f.level(f.kind.clock, false);
    EXPECT_EQ(f.state(), 1) << "nor does a falling edge";
    f.level(f.kind.clock, true);
    EXPECT_EQ(f.state(), 0);
    f.level(f.kind.reset, false);
    f.pulse();
    EXPECT_EQ(f.state(), 0) << "neither active holds";
    f.level(f.kind.set, true);
    f.level(f.kind.reset, true);
    f.pulse();
    EXPECT_TRUE(f.q() && f.nq());
}

TEST(FlipFlopRS, OpenSetAndResetReadActiveSoEveryClockEventDrivesBothHigh)
{
    PartCircuit c(item("FlipFlopRS", "F-1") + rail_on("F-1-in2"));
    c.start();
    c.windows(1);
    ASSERT_TRUE(drive(c, "F-1-in2", true));
    c.windows(1);
    EXPECT_TRUE(out_high(c, "F-1-out0") && out_high(c, "F-1-out1"));
}

// With the trigger "None" every change of the set or reset node is a clock
// event: a plain set/reset latch.
TEST(FlipFlopRS, TriggerNoneMakesAPlainSetResetLatch)
{
    FlipFlop f("FlipFlopRS", {{"Reset_Inverted", "false"}}, "0");
    ASSERT_TRUE(f.c.set("F-1", "Trigger", "None"));
    EXPECT_EQ(f.device()->getTriggerMode(), eClockedDevice::triggerNone);
    EXPECT_EQ(f.c.circuit()->getPin(f.kind.clock)->getConnector(), nullptr);
    f.start();
    f.level(f.kind.set, true);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.set, false);
    EXPECT_EQ(f.state(), 1);
    f.level(f.kind.reset, true);
    EXPECT_EQ(f.state(), 0);
    f.level(f.kind.reset, false);
    EXPECT_EQ(f.state(), 0);
}

TEST(FlipFlopD, TriggerEnableFollowsDWhileTheClockIsHighAndHoldsWhileLow)
{
    FlipFlop f("FlipFlopD", {{"Trigger", "Enable"}});
    f.start();
    f.level(f.kind.clock, true);
    for (bool d : {true, false, true}) {
        f.level("F-1-in0", d);
        EXPECT_EQ(f.state(), d ? 1 : 0);
    }
    f.level(f.kind.clock, false);
    f.level("F-1-in0", false);
    EXPECT_EQ(f.state(), 1);
}

TEST(FlipFlopD, TriggerNoneFollowsDAtAllTimes)
{
    FlipFlop f("FlipFlopD", {{"Trigger", "None"}});
    f.start();
    for (bool d : {true, false, true}) {
        f.level("F-1-in0", d);
        EXPECT_EQ(f.state(), d ? 1 : 0);
    }
}

TEST(FlipFlop, ClockInvertedActsOnTheFallingEdgeOfTheClockVoltage)
{
    FlipFlop f("FlipFlopD", {{"Clock_Inverted", "true"}});
    EXPECT_TRUE(f.device()->getClockPin()->isInverted());
    EXPECT_EQ(f.c.prop("F-1", "Clock_Inverted"), "true");
    f.start();
    f.tap(f.kind.reset);
    f.level("F-1-in0", true);
    EXPECT_EQ(f.state(), 0) << "a clock at 0 V from the start is no event";
    f.level(f.kind.clock, true);
    EXPECT_EQ(f.state(), 0);
    f.level(f.kind.clock, false);
    EXPECT_EQ(f.state(), 1);
}

TEST(FlipFlop, ATriggerChangeStopsTheRunAndNothingRestartsIt)
{
    FlipFlop f("FlipFlopT");
    f.start();
    StdoutCapture out;
    ASSERT_TRUE(f.c.set("F-1", "Trigger", "Enable"));
    EXPECT_EQ(f.c.sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(f.device()->getTriggerMode(), eClockedDevice::triggerEnable);
    EXPECT_EQ(f.c.prop("F-1", "Trigger"), "Enable");
}

// Every run starts in a state drawn from the process-wide generator, Q and
// !Q complementary; the same seed gives the same start.
TEST(FlipFlop, EveryRunStartsInARandomComplementaryStateReproducibleBySeed)
{
    FlipFlop f("FlipFlopD");
    std::vector<int> starts;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        seed_process_random(seed);
        f.start();
        starts.push_back(f.state());
        f.c.stop();
    }
    EXPECT_NE(std::count(starts.begin(), starts.end(), 1), 0);
    EXPECT_NE(std::count(starts.begin(), starts.end(), 0), 0);
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        seed_process_random(seed);
        f.start();
        EXPECT_EQ(f.state(), starts[seed]) << "seed " << seed;
        f.c.stop();
    }
}

// Set held active from the start acts only from the first change of a
// watched node on: a run that draws Q low stays low until the clock moves.
TEST(FlipFlop, SetHeldActiveActsFromTheFirstWatchedChangeOn)
{
    FlipFlop f("FlipFlopD", {}, "0");
    for (std::uint32_t seed = 0;; ++seed) {
        ASSERT_LT(seed, 64u) << "no seed draws Q low";
        seed_process_random(seed);
        f.start();
        f.c.windows(2);
        if (!f.q())
            break;
        f.c.stop();
    }
    EXPECT_FALSE(f.q() || !f.nq()) << "the drawn state stands";
    f.level(f.kind.clock, true);
    EXPECT_TRUE(f.q() && f.nq()) << "set and reset, both active, now act";
}

TEST(FlipFlop, PinsAndPropertiesOfEachKind)
{
    PartCircuit c(item("FlipFlopD", "D-1") + item("FlipFlopJK", "JK-1") + item("FlipFlopT", "T-1")
                  + item("FlipFlopRS", "RS-1"));
    const struct
    {
        const char* id;
        int inputs;
        int set, reset, clock;
    } kinds[] = {{"D-1", 4, 1, 2, 3}, {"JK-1", 5, 2, 3, 4}, {"T-1", 4, 1, 2, 3}, {"RS-1", 3, 0, 1, 2}};
    for (const auto& k : kinds) {
        auto* f = c.get<FlipFlopBase>(k.id);
        const std::string id = k.id;
        ASSERT_EQ(f->getNumInputs(), k.inputs) << id;
        ASSERT_EQ(f->getNumOutputs(), 2) << id;
        EXPECT_EQ(f->getSetPin(), c.circuit()->getPin(id + "-in" + std::to_string(k.set))) << id;
        EXPECT_EQ(f->getResetPin(), c.circuit()->getPin(id + "-in" + std::to_string(k.reset))) << id;
        EXPECT_EQ(f->getClockPin(), c.circuit()->getPin(id + "-in" + std::to_string(k.clock))) << id;
        EXPECT_EQ(f->getOutPins()[1], c.circuit()->getPin(id + "-out1")) << id;
        EXPECT_TRUE(f->getSetPin()->isInverted() && f->getResetPin()->isInverted()) << id;
        EXPECT_FALSE(f->getClockPin()->isInverted()) << id;
        EXPECT_EQ(f->getTriggerMode(), eClockedDevice::triggerClock) << id;
        EXPECT_EQ(c.prop(id, "Reset_Inverted"), "true") << id;
        EXPECT_EQ(f->getProperty("Trigger")->getUnit(), LogicComponent::triggerOptions) << id;
        std::vector<std::string> groups;
        for (const propGroup& g : f->getPropGroups())
            groups.push_back(g.name);
        EXPECT_EQ(groups, (std::vector<std::string>{"CompBase", "Main", "Electric", "Timing"})) << id;
        EXPECT_EQ(f->getProperty("Tristate"), nullptr) << id;
        EXPECT_EQ(f->getProperty("Invert_Inputs"), nullptr) << id;
    }
    EXPECT_NE(c.get("D-1")->getProperty("UseRS"), nullptr);
    EXPECT_EQ(c.get("RS-1")->getProperty("UseRS"), nullptr);
}

TEST(FlipFlop, HostUpdatesDuringAThreadedRun)
{
    const std::string items = item("FlipFlopJK", "F-1")
                              + item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", "200 kHz"}})
                              + wire("Clock-1-outnod", "F-1-in4") + rails_on({"F-1-in0", "F-1-in1"}, "5")
                              + rails_on({"F-1-in2", "F-1-in3"}, "5");
    expect_host_updates_during_a_threaded_run(items, [](int round, const SetFn& set) {
        EXPECT_TRUE(set("F-1", "Reset_Inverted", round % 2 ? "true" : "false"));
        EXPECT_TRUE(set("F-1", "Clock_Inverted", round % 3 ? "true" : "false"));
        EXPECT_TRUE(set("F-1", "Out_High_V", round % 2 ? "5" : "3.3"));
        if (round == 150) {
            EXPECT_TRUE(set("F-1", "UseRS", "false"));
        }
    });
}

}  // namespace
