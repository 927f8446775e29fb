// The D latch with rails on its data, clock, reset and enable pins: the
// three trigger modes, the reset against a load, the output enable, inverted
// inputs and the channel count with its refusals.

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "components/logic/LatchD.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Ids of the three data inputs, in bit order.
const std::vector<std::string> kData = {"L-1-in0", "L-1-in1", "L-1-in2"};
const std::string kClock = "L-1-Pin_clock";
const std::string kReset = "L-1-Pin_reset";
const std::string kEnable = "L-1-Pin_outEnable";

// The latch "L-1" of three channels with rails at 0 V on its data, clock,
// reset and output-enable pins.
class Latch
{
public:
    // Each data, clock, reset and enable pin gets its own rail, so each pin can be driven
    // separately.
    explicit Latch(Attributes attributes = {})
        : c(item("LatchD", "L-1", with_channels(std::move(attributes))) + rails_on(kData)
            + rails_on({kClock, kReset, kEnable}))
    {
    }

    static Attributes with_channels(Attributes attributes)
    {
        // Channels 3 goes first in the list, ahead of any attribute the test passes.
        attributes.insert(attributes.begin(), {"Channels", "3"});
        return attributes;
    }

    void start() { start_window(c); }
    void level(const std::string& pin, bool high) { drive_window(c, pin, high); }
    // The three data inputs at once, bit k to input k.
    void data(unsigned word)
    {
        for (std::size_t k = 0; k < kData.size(); ++k)
            ASSERT_TRUE(drive(c, kData[k], (word >> k) & 1u));
        c.windows(1);
    }
    // The three outputs read as one word, with output k as bit k.
    unsigned out() { return out_word(c, "L-1", 3); }
    LatchD* latch() { return c.get<LatchD>("L-1"); }

    PartCircuit c;
};

TEST(LatchD, EnableFollowsTheDataWhileTheClockIsHighAndHoldsWhileLow)
{
    // The default trigger is Enable, as the channel test checks. The outputs follow the data while
    // the clock pin is high and hold the last word while it is low.
    Latch l;
    l.start();
    l.data(5);
    EXPECT_EQ(l.out(), 0u) << "nothing loaded while the clock pin is low";
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 5u);
    l.data(3);
    EXPECT_EQ(l.out(), 3u);
    l.level(kClock, false);
    l.data(4);
    EXPECT_EQ(l.out(), 3u);
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 4u);
}

TEST(LatchD, ClockLoadsOnRisingEdgesOnly)
{
    // With Trigger Clock only a low-to-high change of the clock pin loads, and that first edge
    // loads the 6 already on the data.
    Latch l(Attributes{{"Trigger", "Clock"}});
    l.start();
    l.data(6);
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 6u);
    l.data(1);
    EXPECT_EQ(l.out(), 6u) << "data changes between edges";
    l.level(kClock, false);
    EXPECT_EQ(l.out(), 6u) << "a falling edge";
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 1u);
}

TEST(LatchD, NoneFollowsTheDataWhateverTheClockDoes)
{
    Latch l;
    // Trigger None takes the clock pin off its wire, and the outputs then follow every data word.
    ASSERT_TRUE(l.c.set("L-1", "Trigger", "None"));
    EXPECT_EQ(l.c.circuit()->getPin(kClock)->getConnector(), nullptr);
    l.start();
    for (unsigned word : {7u, 2u, 0u, 5u}) {
        l.data(word);
        EXPECT_EQ(l.out(), word);
    }
}

// A high reset clears the outputs while no load takes place; with the
// clock pin high the data win. Releasing the reset changes nothing.
TEST(LatchD, TheDataWinOverTheResetDuringALoad)
{
    Latch l(Attributes{{"UseRS", "true"}});
    l.start();
    l.level(kClock, true);
    l.data(7);
    l.level(kReset, true);
    EXPECT_EQ(l.out(), 7u) << "the clock pin is high: a load";
    l.level(kClock, false);
    EXPECT_EQ(l.out(), 0u);
    l.level(kReset, false);
    EXPECT_EQ(l.out(), 0u);
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 7u);
}

TEST(LatchD, UseRsFalseTakesTheResetOffItsWireAndIgnoresIt)
{
    Latch l(Attributes{{"UseRS", "true"}});
    // Clearing UseRS removes the reset pin's wire. The word loaded while the clock was high is
    // then held after the clock falls.
    ASSERT_TRUE(l.c.set("L-1", "UseRS", "false"));
    EXPECT_EQ(l.c.circuit()->getPin(kReset)->getConnector(), nullptr);
    l.start();
    l.level(kClock, true);
    l.data(3);
    l.level(kClock, false);
    EXPECT_EQ(l.out(), 3u);
}

TEST(LatchD, TristateLetsAHighEnablePutTheOutputsInHighImpedance)
{
    // With Tristate on, a high enable puts every output in high impedance, and a low one drives
    // the held word again.
    Latch l(Attributes{{"Tristate", "true"}});
    l.start();
    l.level(kClock, true);
    l.data(5);
    l.level(kEnable, true);
    for (IoPin* pin : l.latch()->getOutPins())
        EXPECT_TRUE(pin->getStateZ());
    l.level(kEnable, false);
    for (IoPin* pin : l.latch()->getOutPins())
        EXPECT_FALSE(pin->getStateZ());
    EXPECT_EQ(l.out(), 5u);

    // "Tristate" off takes the enable pin off its wire; the next run drives.
    ASSERT_TRUE(l.c.set("L-1", "Tristate", "false"));
    EXPECT_EQ(l.c.circuit()->getPin(kEnable)->getConnector(), nullptr);
    l.c.stop();
    l.start();
    for (IoPin* pin : l.latch()->getOutPins())
        EXPECT_FALSE(pin->getStateZ());
}

TEST(LatchD, InvertInputsLoadsAOneFromAnInputAt0V)
{
    // With inverted inputs, data rails at 0 V read as ones, so a high clock loads 7. Data 2 puts
    // in1 at 5 V, which reads 0, giving 101 = 5; the reset pin is not inverted.
    Latch l(Attributes{{"Invert_Inputs", "true"}});
    l.start();
    l.level(kClock, true);
    EXPECT_EQ(l.out(), 7u);
    l.data(2);
    EXPECT_EQ(l.out(), 5u);
    EXPECT_FALSE(l.latch()->getResetPin()->isInverted());
}

TEST(LatchD, ANewRunStartsWithTheOutputsLowAndAnOpenClockLoadsNothing)
{
    // The default item has 8 channels, with in0 and in7 at 5 V. The clock pin has no rail, so no
    // load takes place and the outputs keep their low start.
    PartCircuit c(item("LatchD", "L-1") + rails_on({"L-1-in0", "L-1-in7"}, "5"));
    c.start();
    c.windows(2);
    EXPECT_EQ(out_word(c, "L-1", 8), 0u);
}

TEST(LatchD, ChannelsRebuildThePinsAndRefuseCountsOutsideOneTo32)
{
    // The defaults are 8 channels and the Enable trigger. Setting the same count again is
    // accepted, while 0, negatives and counts above 32 are refused with one line each and leave 3
    // channels.
    PartCircuit c(item("LatchD", "L-1"));
    auto* latch = c.get<LatchD>("L-1");
    EXPECT_EQ(latch->getNumInputs(), 8);
    EXPECT_EQ(latch->getNumOutputs(), 8);
    EXPECT_EQ(latch->getTrigger(), "Enable");
    EXPECT_EQ(latch->getTriggerMode(), eClockedDevice::triggerEnable);
    ASSERT_TRUE(c.set("L-1", "Channels", "3"));
    EXPECT_EQ(latch->getNumInputs(), 3);
    EXPECT_NE(c.circuit()->getPin("L-1-out2"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("L-1-in3"), nullptr);
    EXPECT_TRUE(c.set("L-1", "Channels", "3"));

    for (const char* refused : {"0", "-2", "33", "100000"}) {
        StderrCapture err;
        EXPECT_FALSE(c.set("L-1", "Channels", refused)) << refused;
        EXPECT_EQ(err.text(), std::string("Error: L-1 Channels: \"") + refused + "\" is not within 1 to 32\n");
    }
    EXPECT_EQ(latch->getChannels(), 3);
    EXPECT_EQ(latch->getNumInputs(), 3);
    ASSERT_TRUE(c.set("L-1", "Channels", "32"));
    EXPECT_EQ(latch->getNumOutputs(), 32);

    // Loading 40 channels keeps the default 8 and records an error naming the part and the value
    // in loadErrors().
    PartCircuit loaded(item("LatchD", "L-2", {{"Channels", "40"}}));
    EXPECT_EQ(loaded.get<LatchD>("L-2")->getChannels(), 8);
    EXPECT_NE(loaded.loadErrors().find("L-2 Channels: \"40\""), std::string::npos) << loaded.loadErrors();
}

TEST(LatchD, AChannelChangeStopsTheRun)
{
    Latch l;
    l.start();
    StdoutCapture out;
    // A channel change during a run leaves the simulator stopped.
    ASSERT_TRUE(l.c.set("L-1", "Channels", "4"));
    EXPECT_EQ(l.c.sim()->simState(), Simulator::kStopped);
}

TEST(LatchD, PinsAndGroups)
{
    PartCircuit c(item("LatchD", "L-1"));
    auto* latch = c.get<LatchD>("L-1");
    EXPECT_EQ(latch->getClockPin(), c.circuit()->getPin(kClock));
    EXPECT_EQ(latch->getOePin(), c.circuit()->getPin(kEnable));
    // The reset pin is the only entry in getOtherPins() and is an input; the Main group holds
    // exactly Channels, Trigger and UseRS.
    EXPECT_EQ(latch->getOtherPins(), std::vector<IoPin*>{latch->getResetPin()});
    EXPECT_EQ(latch->getResetPin(), c.circuit()->getPin(kReset));
    EXPECT_EQ(latch->getResetPin()->getPinMode(), IoPin::input);
    std::vector<std::string> main;
    for (const propGroup& g : latch->getPropGroups()) {
        if (g.name == "Main") {
            for (comProperty* p : g.properties)
                main.push_back(p->getName());
        }
    }
    EXPECT_EQ(main, (std::vector<std::string>{"Channels", "Trigger", "UseRS"}));
    EXPECT_NE(latch->getProperty("Tristate"), nullptr);
    EXPECT_NE(latch->getProperty("Invert_Inputs"), nullptr);
}

TEST(LatchD, HostUpdatesDuringAThreadedRun)
{
    // A running 200 kHz clock drives the clock pin, and in0 and the reset each get a 5 V rail.
    const std::string items = item("LatchD", "L-1", {{"Channels", "2"}})
                              + item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", "200 kHz"}})
                              + wire("Clock-1-outnod", kClock) + rails_on({"L-1-in0", kReset}, "5");
    // Each round flips UseRS, Tristate and Invert_Inputs on cycles of 2, 3 and 5 rounds, and every
    // one of these sets must be accepted. A Channels value of 100000 must be refused every round.
    expect_host_updates_during_a_threaded_run(items, [](int round, const SetFn& set) {
        EXPECT_TRUE(set("L-1", "UseRS", round % 2 ? "true" : "false"));
        EXPECT_TRUE(set("L-1", "Tristate", round % 3 ? "true" : "false"));
        EXPECT_TRUE(set("L-1", "Invert_Inputs", round % 5 ? "true" : "false"));
        EXPECT_FALSE(set("L-1", "Channels", "100000"));
    });
}

}  // namespace
