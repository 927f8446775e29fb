// BCD displays, decoders and the encoder in real-time runs as the host sees
// them: the display's segment byte as its state text, and a red LED through
// 220 ohm on every decoder output ("163" lit, "0" dark).

#include "LogicRun.h"

namespace {

using namespace logic_run;

class LogicDecoders : public LogicRun
{
};

TEST_F(LogicDecoders, TheBcdDisplaySendsItsSegmentByte)
{
    CircuitText c;
    c.item("7-Seg BCD", "7-Seg BCD-1");
    const std::string in0 = c.railOn("7-Seg BCD-1-in0", "5");
    const std::string in3 = c.railOn("7-Seg BCD-1-in3", "5");
    c.item("7-Seg BCD", "7-Seg BCD-2", "Show_Point_Pin=\"true\"");
    c.railOn("7-Seg BCD-2-in0", "5");
    c.railOn("7-Seg BCD-2-in3", "5");
    c.railOn("7-Seg BCD-2-in5", "5");
    c.item("7-Seg BCD", "7-Seg BCD-3", "Show_Enable_Pin=\"true\"");
    c.railOn("7-Seg BCD-3-in0", "5");
    c.railOn("7-Seg BCD-3-in4", "5");
    // Linked from an LED: its inputs lose their wires, its current shows 0.
    c.item("7-Seg BCD", "7-Seg BCD-4");
    c.railOn("7-Seg BCD-4-in0", "5");
    c.item("Led", "Led-link", "Color=\"Red\" Grounded=\"true\" Links=\"7-Seg BCD-4\"");
    c.item("Resistor", "Resistor-link", "Resistance=\"220\"");
    c.railOn("Resistor-link-lPin", "5");
    c.wire("Resistor-link-rPin", "Led-link-lPin");
    start(c);

    std::optional<nlohmann::json> first = host->frame();
    ASSERT_TRUE(first) << engine->readLog();
    for (const auto& record : first->items())
        EXPECT_EQ(record.key().find("-in"), std::string::npos) << record.key();
    ASSERT_TRUE(
        ledsShow({{"7-Seg BCD-1", "111"}, {"7-Seg BCD-2", "239"}, {"7-Seg BCD-3", "0"}, {"7-Seg BCD-4", "63"}}));

    ASSERT_EQ(update(in3, "Voltage", "0"), true);
    ASSERT_TRUE(ledsShow({{"7-Seg BCD-1", "6"}}));
    ASSERT_EQ(update(in0, "Voltage", "0"), true);
    ASSERT_TRUE(ledsShow({{"7-Seg BCD-1", "63"}}));
}

TEST_F(LogicDecoders, TheSegmentDecoderDrivesItsSegmentsAndTakesCustomTables)
{
    CircuitText c;
    c.item("BcdTo7S", "BcdTo7S-1");
    c.railOn("BcdTo7S-1-in0", "5");
    c.railOn("BcdTo7S-1-in2", "5");
    // Value 5: a, c, d, f and g.
    const LedStates five = leds_on(c, "BcdTo7S-1", "seg", 7, 0b1101101);
    start(c);
    ASSERT_TRUE(ledsShow(five));

    // The piece "x" fails: entries 0 to 5 took 7, so value 5 lights a, b, c.
    EXPECT_EQ(update("BcdTo7S-1", "Custom_Segments", "7,7,7,7,7,7,x"), false);
    ASSERT_TRUE(ledsShow(led_states("seg", 7, 0b111)));
    EXPECT_EQ(update("BcdTo7S-1", "Custom_Segments", "1,2,4"), true);
    EXPECT_TRUE(ledsShow(led_states("seg", 7, 0)));
}

TEST_F(LogicDecoders, DecodersLightOneOutputAndTheEncoderDrivesTheHighestLine)
{
    CircuitText c;
    LedStates expected;
    // Value 9; value 12 with 10 outputs (nothing) and with 16.
    const struct
    {
        const char* id;
        const char* attributes;
        int value;
        int outputs;
        unsigned lit;
    } decoders[] = {{"BcdToDec-9", "", 9, 10, 1u << 9},
                    {"BcdToDec-12", "", 12, 10, 0},
                    {"BcdToDec-16", "_16_Bits=\"true\"", 12, 16, 1u << 12}};
    for (const auto& d : decoders) {
        c.item("BcdToDec", d.id, d.attributes);
        for (int bit = 0; bit < 4; ++bit)
            c.railOn(std::string(d.id) + "-in" + std::to_string(bit), (d.value >> bit) & 1 ? "5" : "0");
        merge(expected, leds_on(c, d.id, std::string(d.id).substr(9), d.outputs, d.lit));
    }
    // The output enable at 5 V darkens everything.
    c.item("BcdToDec", "BcdToDec-oe");
    const std::string enable = c.railOn("BcdToDec-oe-in4", "5");
    merge(expected, leds_on(c, "BcdToDec-oe", "oe", 10, 0));
    // Inputs held at 0 V read 15 through the inversion but never change:
    // out0 stays lit from the start.
    c.item("BcdToDec", "BcdToDec-inv", "Invert_Inputs=\"true\"");
    for (int bit = 0; bit < 4; ++bit)
        c.railOn("BcdToDec-inv-in" + std::to_string(bit), "0");
    merge(expected, leds_on(c, "BcdToDec-inv", "inv", 10, 1));
    // Lines 2 and 6 high: 7.
    c.item("DecToBcd", "DecToBcd-1");
    c.railOn("DecToBcd-1-in2", "5");
    c.railOn("DecToBcd-1-in6", "5");
    merge(expected, leds_on(c, "DecToBcd-1", "enc", 4, 7));

    start(c);
    ASSERT_TRUE(ledsShow(expected));

    ASSERT_EQ(update(enable, "Voltage", "0"), true);
    expected["Led-oeo0"] = "163";
    EXPECT_TRUE(ledsShow(expected));
}

}  // namespace
