// The shift register with rails on its data, clock, reset and enable pins:
// shifting in a pattern and out again, the reset at any time with its
// polarity, the output enable while shifting and the clock inversion.

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "components/logic/ShiftReg.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Data, clock and reset are the three inputs in0 to in2. The enable on in3 is the output-enable
// pin, which is not counted among them, as PinsAndProperties checks.
const std::string kData = "S-1-in0";
const std::string kClock = "S-1-in1";
const std::string kReset = "S-1-in2";
const std::string kEnable = "S-1-in3";

// The register "S-1" with rails on data and clock (0 V), reset
// (`resetVolts`) and output enable (0 V), running.
class Register
{
public:
    // The reset defaults to 5 V because it is inverted by default, so 5 V leaves it inactive and
    // the register shifts. Passing "0" holds it in reset.
    explicit Register(const Attributes& attributes = {}, const char* resetVolts = "5")
        : c(item("ShiftReg", "S-1", attributes) + rails_on({kData, kClock, kEnable}) + rail_on(kReset, resetVolts))
    {
        start_window(c);
    }

    void level(const std::string& pin, bool high) { drive_window(c, pin, high); }
    // Data set to `bit`, then one rising and one falling clock edge.
    void shiftIn(bool bit)
    {
        level(kData, bit);
        level(kClock, true);
        level(kClock, false);
    }
    // Bit 0 of the word holds the newest bit, and each rising edge moves every bit up one place.
    unsigned out() { return out_word(c, "S-1", 8); }
    ShiftReg* reg() { return c.get<ShiftReg>("S-1"); }

    PartCircuit c;
};

TEST(ShiftReg, ShiftsTheDataInAndOutAgain)
{
    Register r;
    for (bool bit : {true, false, true})
        r.shiftIn(bit);
    // Shifting in 1, 0, 1 leaves the first 1 in bit 2 and the last in bit 0, so 0b101.
    EXPECT_EQ(r.out(), 0b101u);
    for (int i = 0; i < 5; ++i)
        r.shiftIn(false);
    // Five more zeros move 0b101 up five places: 0b101 << 5 = 0b10100000.
    EXPECT_EQ(r.out(), 0b10100000u);
    for (int i = 0; i < 3; ++i)
        r.shiftIn(false);
    // Three more zeros push the top 1 out past bit 7. Nothing wraps round to bit 0.
    EXPECT_EQ(r.out(), 0u);
}

TEST(ShiftReg, DataChangesAndFallingEdgesShiftNothing)
{
    Register r;
    r.shiftIn(true);
    r.level(kData, false);
    r.level(kData, true);
    EXPECT_EQ(r.out(), 1u);
    r.level(kClock, true);
    // Only the rising edge samples data. The 1 moves to bit 1 and the high data enters bit 0,
    // giving 3.
    EXPECT_EQ(r.out(), 3u);
    r.level(kData, false);
    r.level(kClock, false);
    // The falling edge with data low leaves the 3 unchanged.
    EXPECT_EQ(r.out(), 3u);
}

TEST(ShiftReg, AnOpenResetPinKeepsTheOutputsLowByDefault)
{
    // A 0 V reset rail with the default inverted reset holds the reset active, so shifts are
    // cleared.
    Register r({}, "0");
    for (int i = 0; i < 3; ++i)
        r.shiftIn(true);
    EXPECT_EQ(r.out(), 0u);
    r.level(kReset, true);
    r.shiftIn(true);
    EXPECT_EQ(r.out(), 1u);
    r.level(kReset, false);
    EXPECT_EQ(r.out(), 0u) << "the reset acts at once";
}

TEST(ShiftReg, ResetInvertedFalseMakesTheResetActiveHigh)
{
    Register r(Attributes{{"Reset_Inverted", "false"}}, "0");
    r.shiftIn(true);
    r.shiftIn(true);
    EXPECT_EQ(r.out(), 3u);
    r.level(kReset, true);
    EXPECT_EQ(r.out(), 0u);
    // A rising edge while the reset is active shifts nothing in.
    r.shiftIn(true);
    EXPECT_EQ(r.out(), 0u);
}

TEST(ShiftReg, AHighEnablePutsTheOutputsInHighImpedanceWhileItShifts)
{
    Register r;
    r.shiftIn(true);
    r.level(kEnable, true);
    for (IoPin* pin : r.reg()->getOutPins())
        EXPECT_TRUE(pin->getStateZ());
    r.shiftIn(true);
    r.shiftIn(false);
    r.level(kEnable, false);
    for (IoPin* pin : r.reg()->getOutPins())
        EXPECT_FALSE(pin->getStateZ());
    // Shifting goes on while the outputs float. The bits 1, 1, 0 read back as 0b110 once enabled.
    EXPECT_EQ(r.out(), 0b110u);
}

TEST(ShiftReg, ClockInvertedShiftsOnTheFallingEdgesOfTheClockVoltage)
{
    // With the clock inverted, the rise to 5 V shifts nothing and the drop back to 0 V shifts the
    // high data in.
    Register r(Attributes{{"Clock_Inverted", "true"}});
    r.level(kData, true);
    r.level(kClock, true);
    EXPECT_EQ(r.out(), 0u);
    r.level(kClock, false);
    EXPECT_EQ(r.out(), 1u);
}

TEST(ShiftReg, EveryRunStartsWithTheOutputsLow)
{
    Register r;
    r.shiftIn(true);
    r.shiftIn(true);
    r.c.stop();
    // After a restart and one window, the earlier 0b11 is gone.
    r.c.start();
    r.c.windows(1);
    EXPECT_EQ(r.out(), 0u);
}

TEST(ShiftReg, PinsAndProperties)
{
    PartCircuit c(item("ShiftReg", "S-1"));
    auto* reg = c.get<ShiftReg>("S-1");
    EXPECT_EQ(reg->getNumInputs(), 3);
    EXPECT_EQ(reg->getNumOutputs(), 8);
    EXPECT_EQ(reg->getClockPin(), c.circuit()->getPin(kClock));
    EXPECT_EQ(reg->getOePin(), c.circuit()->getPin(kEnable));
    EXPECT_TRUE(reg->getInPins()[2]->isInverted());
    EXPECT_NE(c.circuit()->getPin("S-1-out7"), nullptr);
    EXPECT_EQ(c.prop("S-1", "Reset_Inverted"), "true");
    EXPECT_NE(reg->getProperty("Open_Collector"), nullptr);
    EXPECT_EQ(reg->getProperty("Tristate"), nullptr);
    EXPECT_EQ(reg->getProperty("Trigger"), nullptr);
}

TEST(ShiftReg, HostUpdatesDuringAThreadedRun)
{
    const std::string items = item("ShiftReg", "S-1")
                              + item("Clock", "Clock-1", {{"Running", "true"}, {"Freq", "200 kHz"}})
                              + wire("Clock-1-outnod", kClock) + rails_on({kData, kReset}, "5");
    expect_host_updates_during_a_threaded_run(items, [](int round, const SetFn& set) {
        // Different moduli flip each setting on its own pattern of rounds, so the three change in
        // varying combinations.
        EXPECT_TRUE(set("S-1", "Reset_Inverted", round % 2 ? "true" : "false"));
        EXPECT_TRUE(set("S-1", "Clock_Inverted", round % 3 ? "true" : "false"));
        EXPECT_TRUE(set("S-1", "Inverted", round % 5 ? "true" : "false"));
    });
}

}  // namespace
