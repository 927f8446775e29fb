// The binary counter with rails on its clock, reset and set pins: Q over
// eight edges for several top values, reset and set at any time with their
// polarity, the clock inversion and the start of a run.

#include <climits>
#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/TestNames.h"
#include "components/logic/BinCounter.h"

namespace {

using namespace part_test;
using namespace logic_parts;

const std::string kClock = "C-1-in0";
const std::string kReset = "C-1-in1";
const std::string kSet = "C-1-in2";

// The counter "C-1" with rails on its clock (0 V) and reset pin
// (`resetVolts`), and on its set pin when `setVolts` is given, running. (A
// wired set pin is read whatever "Pin_SET" says.)
class Counter
{
public:
    explicit Counter(const Attributes& attributes = {}, const char* resetVolts = "5", const char* setVolts = nullptr)
        : c(item("Counter", "C-1", attributes) + rail_on(kClock) + rail_on(kReset, resetVolts)
            + (setVolts ? rail_on(kSet, setVolts) : std::string()))
    {
        start_window(c);
    }

    void level(const std::string& pin, bool high) { drive_window(c, pin, high); }
    // One rising edge (and the falling one after it); Q after the rising one.
    bool edge()
    {
        level(kClock, true);
        const bool high = q();
        level(kClock, false);
        return high;
    }
    // Q after each of `count` edges, as "0" and "1".
    std::string edges(int count)
    {
        std::string levels;
        for (int i = 0; i < count; ++i)
            levels += edge() ? '1' : '0';
        return levels;
    }
    bool q() { return out_high(c, "C-1-out0"); }
    BinCounter* counter() { return c.get<BinCounter>("C-1"); }

    PartCircuit c;
};

struct TopCase
{
    const char* maxValue;
    const char* levels;  // Q after each of eight edges
};

void PrintTo(const TopCase& c, std::ostream* os)
{
    *os << "Max_Value \"" << c.maxValue << "\"";
}

class TopValues : public ::testing::TestWithParam<TopCase>
{
};

TEST_P(TopValues, QIsHighOneEdgeInEveryTopValuePlusOne)
{
    Counter k(Attributes{{"Max_Value", GetParam().maxValue}});
    EXPECT_EQ(k.edges(8), GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(BinCounter, TopValues,
                         ::testing::Values(TopCase{"1", "10101010"}, TopCase{"3", "00100010"}, TopCase{"0", "00000000"},
                                           TopCase{"-4", "00000000"}, TopCase{"8", "00000001"}),
                         tarnek_test::named_by(&TopCase::maxValue));

TEST(BinCounter, AnOpenResetPinHoldsTheCountAtZeroByDefault)
{
    Counter k({}, "0");
    EXPECT_EQ(k.edges(4), "0000");
    k.level(kReset, true);
    EXPECT_EQ(k.edges(2), "10");
}

TEST(BinCounter, ResetActsAtOnceAndWinsOverTheSetPin)
{
    Counter k(Attributes{{"Max_Value", "3"}, {"Pin_SET", "true"}}, "5", "5");
    k.edges(2);
    k.level(kSet, false);
    EXPECT_TRUE(k.q()) << "set loads the top value at once";
    EXPECT_EQ(k.counter()->getCounter(), 3);
    k.level(kReset, false);
    EXPECT_FALSE(k.q()) << "reset wins over set";
    EXPECT_EQ(k.counter()->getCounter(), 0);
    k.level(kReset, true);
    EXPECT_TRUE(k.q());
    k.level(kSet, true);
    EXPECT_EQ(k.edges(4), "0001") << "the edge after the release brings the count to 0";
}

// A count of the largest top value still wraps to 0 at the next edge.
TEST(BinCounter, TheLargestTopValueWrapsToZero)
{
    Counter k(Attributes{{"Max_Value", std::to_string(INT_MAX)}, {"Pin_SET", "true"}}, "5", "5");
    k.level(kSet, false);
    k.level(kSet, true);
    ASSERT_EQ(k.counter()->getCounter(), INT_MAX);
    EXPECT_EQ(k.edges(1), "0");
    EXPECT_EQ(k.counter()->getCounter(), 0);
}

TEST(BinCounter, ResetInvertedFalseMakesResetAndAnUsedSetPinActiveHigh)
{
    Counter k(Attributes{{"Reset_Inverted", "false"}, {"Pin_SET", "true"}, {"Max_Value", "2"}}, "0", "0");
    EXPECT_FALSE(k.counter()->getInPins()[1]->isInverted());
    EXPECT_EQ(k.edges(2), "01");
    k.level(kReset, true);
    EXPECT_EQ(k.counter()->getCounter(), 0);
    k.level(kReset, false);
    k.level(kSet, true);
    EXPECT_TRUE(k.q());
}

TEST(BinCounter, PinSetFalseTakesTheSetPinOffItsWireAndItsInversion)
{
    PartCircuit c(item("Counter", "C-1", {{"Pin_SET", "true"}}) + rail_on(kSet));
    IoPin* set = c.get<BinCounter>("C-1")->getInPins()[2];
    EXPECT_TRUE(set->isInverted());
    ASSERT_TRUE(c.set("C-1", "Pin_SET", "false"));
    EXPECT_FALSE(set->isInverted());
    EXPECT_EQ(set->getConnector(), nullptr);
    // Unused, the set pin is never inverted, whatever the reset polarity.
    ASSERT_TRUE(c.set("C-1", "Reset_Inverted", "true"));
    EXPECT_FALSE(set->isInverted());
}

TEST(BinCounter, ClockInvertedCountsFallingEdgesOfTheClockVoltage)
{
    Counter k(Attributes{{"Clock_Inverted", "true"}});
    k.level(kClock, true);
    EXPECT_FALSE(k.q());
    k.level(kClock, false);
    EXPECT_TRUE(k.q());
}

TEST(BinCounter, ALowerTopValueDuringARunWrapsAHigherCountAtTheNextEdge)
{
    Counter k(Attributes{{"Max_Value", "5"}});
    EXPECT_EQ(k.edges(3), "000");
    ASSERT_TRUE(k.c.set("C-1", "Max_Value", "1"));
    EXPECT_EQ(k.edges(4), "0101");
}

TEST(BinCounter, EveryRunStartsWithTheCountAtZeroAndQLow)
{
    Counter k(Attributes{{"Max_Value", "3"}});
    k.edges(3);
    ASSERT_TRUE(k.q());
    k.c.stop();
    k.c.start();
    k.c.windows(1);
    EXPECT_FALSE(k.q());
    EXPECT_EQ(k.counter()->getCounter(), 0);
    EXPECT_EQ(k.edges(3), "001");
}

TEST(BinCounter, PinsAndProperties)
{
    PartCircuit c(item("Counter", "C-1"));
    auto* counter = c.get<BinCounter>("C-1");
    EXPECT_EQ(counter->getClockPin(), c.circuit()->getPin(kClock));
    EXPECT_TRUE(counter->getInPins()[1]->isInverted());
    EXPECT_FALSE(counter->getInPins()[2]->isInverted());
    EXPECT_EQ(counter->getNumOutputs(), 1);
    EXPECT_EQ(c.prop("C-1", "Max_Value"), "1");
    EXPECT_EQ(c.prop("C-1", "Pin_SET"), "false");
    EXPECT_EQ(c.prop("C-1", "Reset_Inverted"), "true");
    EXPECT_EQ(c.prop("C-1", "Clock_Inverted"), "false");
    EXPECT_EQ(counter->getProperty("Trigger"), nullptr);
}

TEST(BinCounter, HostUpdatesDuringAThreadedRun)
{
    const std::string items = item("Counter", "C-1", {{"Pin_SET", "true"}})
                              + item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", "200 kHz"}})
                              + wire("Clock-1-outnod", kClock) + rails_on({kReset, kSet}, "5");
    expect_host_updates_during_a_threaded_run(items, [](int round, const SetFn& set) {
        EXPECT_TRUE(set("C-1", "Max_Value", std::to_string(round % 7 - 1)));
        EXPECT_TRUE(set("C-1", "Reset_Inverted", round % 2 ? "true" : "false"));
        EXPECT_TRUE(set("C-1", "Clock_Inverted", round % 3 ? "true" : "false"));
        EXPECT_TRUE(set("C-1", "Pin_SET", round % 5 ? "true" : "false"));
    });
}

}  // namespace
