// Multiplexer, demultiplexer, full adder and bus in real-time runs as the
// host sees them: a red LED through 220 ohm on each output ("163" behind a
// high logic output, "177" straight from a 5 V rail, "0" dark).

#include "LogicRun.h"

namespace {

using namespace logic_run;

std::string pin(const std::string& device, const std::string& suffix)
{
    return device + "-" + suffix;
}

class LogicRouting : public LogicRun
{
};

TEST_F(LogicRouting, MuxAndDemuxRouteTheSelectedLine)
{
    CircuitText c;
    // S0 high picks D1 (high): Y lit, !Y dark.
    c.item("Mux", "Mux-1");
    c.railOn("Mux-1-in8", "5");
    c.railOn("Mux-1-in1", "5");
    c.railOn("Mux-1-in0", "0");
    const std::string enable = c.railOn("Mux-1-in11", "0");
    c.led("Mux-1-out0", "Led-y");
    c.led("Mux-1-out1", "Led-ny");
    // One address bit and inverted inputs: S0 at 5 V reads low, the open
    // S1 and S2 read high and pick D6, the only data input at 0 V (high).
    c.item("Mux", "Mux-2", "Address_Bits=\"1\" Invert_Inputs=\"true\"");
    c.railOn("Mux-2-in8", "5");
    for (int d = 0; d < 8; ++d)
        c.railOn("Mux-2-in" + std::to_string(d), d == 6 ? "0" : "5");
    c.led("Mux-2-out0", "Led-d6");
    // S0, S2 and DI high: out5 alone.
    c.item("Demux", "Demux-1");
    c.railOn("Demux-1-in0", "5");
    c.railOn("Demux-1-in2", "5");
    const std::string dataIn = c.railOn("Demux-1-in3", "5");
    const LedStates demux = leds_on(c, "Demux-1", "demux", 8, 1u << 5);
    start(c);

    LedStates expected = demux;
    expected.insert({{"Led-y", "163"}, {"Led-ny", "0"}, {"Led-d6", "163"}});
    ASSERT_TRUE(ledsShow(expected));

    ASSERT_EQ(update(enable, "Voltage", "5"), true);
    ASSERT_TRUE(ledsShow({{"Led-y", "0"}, {"Led-ny", "0"}}));
    ASSERT_EQ(update(enable, "Voltage", "0"), true);
    ASSERT_TRUE(ledsShow({{"Led-y", "163"}, {"Led-ny", "0"}}));

    ASSERT_EQ(update(dataIn, "Voltage", "0"), true);
    ASSERT_TRUE(ledsShow({{"Led-demuxo5", "0"}}));
    ASSERT_EQ(update(dataIn, "Voltage", "5"), true);
    EXPECT_TRUE(ledsShow(demux));
}

TEST_F(LogicRouting, AddersAddAndBusesJoinEqualBits)
{
    CircuitText c;
    LedStates expected;
    // One-bit rows (A, B, Ci) giving (S, Co).
    const struct
    {
        const char* row;
        const char* sum;
        const char* carry;
    } rows[] = {{"110", "0", "163"}, {"111", "163", "163"}, {"100", "163", "0"}};
    for (const auto& r : rows) {
        const std::string id = std::string("FullAdder-") + r.row;
        c.item("FullAdder", id);
        c.railOn(pin(id, "in11"), r.row[0] == '1' ? "5" : "0");
        c.railOn(pin(id, "in12"), r.row[1] == '1' ? "5" : "0");
        c.railOn(pin(id, "ci"), r.row[2] == '1' ? "5" : "0");
        c.led(pin(id, "out11"), std::string("Led-s") + r.row);
        c.led(pin(id, "co"), std::string("Led-c") + r.row);
        expected[std::string("Led-s") + r.row] = r.sum;
        expected[std::string("Led-c") + r.row] = r.carry;
    }
    // Four bits, 9 + 8: S = 1 and a carry out.
    c.item("FullAdder", "FullAdder-4", "Bits=\"4\"");
    for (int k = 11; k <= 18; ++k)
        c.railOn(pin("FullAdder-4", "in" + std::to_string(k)), k == 11 || k == 14 || k == 18 ? "5" : "0");
    c.led(pin("FullAdder-4", "co"), "Led-4c");
    for (int k = 0; k < 4; ++k) {
        c.led(pin("FullAdder-4", "out" + std::to_string(11 + k)), "Led-4s" + std::to_string(k));
        expected["Led-4s" + std::to_string(k)] = k == 0 ? "163" : "0";
    }
    expected["Led-4c"] = "163";

    // Bit 3 of one bus reaches bit 3 of the other, not bit 4.
    c.item("Bus", "Bus-1");
    c.item("Bus", "Bus-2");
    c.wire("Bus-1-busPinI", "Bus-2-ePin0");
    c.railOn("Bus-1-ePin4", "5");
    c.led("Bus-2-ePin4", "Led-bit3");
    c.led("Bus-2-ePin5", "Led-bit4");
    // A bus starting at bit 4 meets bit 4 of the other on its first line.
    c.item("Bus", "Bus-3");
    c.item("Bus", "Bus-4", "Start_Bit=\"4\"");
    c.wire("Bus-3-busPinI", "Bus-4-ePin0");
    c.railOn("Bus-3-ePin5", "5");
    c.led("Bus-4-ePin1", "Led-start4");
    c.led("Bus-4-ePin2", "Led-start5");
    expected.insert({{"Led-bit3", "177"}, {"Led-bit4", "0"}, {"Led-start4", "177"}, {"Led-start5", "0"}});

    start(c);
    ASSERT_TRUE(ledsShow(expected));

    EXPECT_EQ(update("FullAdder-4", "Bits", "100000"), false);
    EXPECT_EQ(update("Bus-1", "Num_Bits", "100000"), false);
    EXPECT_TRUE(running());
    EXPECT_EQ(update("Bus-1", "Num_Bits", "4"), true);
    EXPECT_TRUE(stopped());
}

}  // namespace
