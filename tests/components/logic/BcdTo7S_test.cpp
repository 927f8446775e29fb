// The BCD to seven-segment decoder: the default font on its outputs, custom
// segment lists, the reset pin and the output enable.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/logic/BcdTo7S.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// Tests the BCD to seven-segment decoder by driving its four data inputs from rails and reading
// its seven outputs as segment letters. The Decoder fixture builds and starts the circuit, show
// writes a value bit by bit and runs a window, and lit turns the high outputs into a string such
// as "bc". Reset builds on it with UseRS and a rail on the reset pin. Other tests feed
// Custom_Segments texts and check table entries, and cover the output enable on in4 and the state
// text. The pins in kInputs are in bit order, in0 being bit 0.
const std::vector<std::string> kInputs = {"D-1-in0", "D-1-in1", "D-1-in2", "D-1-in3"};

// The decoder "D-1" with rails on its four inputs, running.
class Decoder : public ::testing::Test
{
protected:
    // Derived fixtures pass extra attributes and extra items through these two parameters;
    // starting and running one window here means every test begins mid-run.
    explicit Decoder(const Attributes& attributes = {}, const std::string& more = "")
        : c(item("BcdTo7S", "D-1", attributes) + rails_on(kInputs) + more)
    {
        c.start();
        c.windows(1);
    }

    void show(int value)
    {
        // Bit k of the value goes to kInputs[k]; for example, 6 drives in1 and in2 high and the
        // rest low.
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(drive(c, kInputs[static_cast<std::size_t>(k)], (value >> k) & 1));
        c.windows(1);
    }

    // The lit segments, "a" to "g", read from the outputs.
    std::string lit()
    {
        std::string segments;
        // Output k stands for the letter 'a' + k, so out0 is segment a and out6 is segment g.
        for (int k = 0; k < 7; ++k) {
            if (out_high(c, "D-1-out" + std::to_string(k)))
                segments += static_cast<char>('a' + k);
        }
        return segments;
    }

    BcdTo7S* decoder() { return c.get<BcdTo7S>("D-1"); }

    PartCircuit c;
};

TEST_F(Decoder, EveryValueLightsTheSegmentsOfItsHexDigit)
{
    // Each glyph in this default font lists its lit segments for the values 0 to 15; for example,
    // 0 lights abcdef (0x3F) and 1 lights bc (0x06).
    const char* const glyphs[16] = {"abcdef",  "bc",     "abdeg",  "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                    "abcdefg", "abcdfg", "abcefg", "cdefg", "adef", "bcdeg", "adefg",  "aefg"};
    for (int value = 0; value < 16; ++value) {
        show(value);
        EXPECT_EQ(lit(), glyphs[value]) << "value " << value;
    }
    show(5);
    // The state text is the segment word in decimal: 5 lights a, c, d, f and g, which gives 1 + 4
    // + 8 + 32 + 64 = 109.
    EXPECT_EQ(decoder()->getStateText(), "109");
}

TEST_F(Decoder, ItsIdIsNoOutputElementAndItsPinsAreNamedByRole)
{
    // The decoder's ids are not counted as output elements by isOutputId.
    EXPECT_FALSE(eElement::isOutputId("BcdTo7S-1"));
    EXPECT_NE(c.circuit()->getPin("D-1-in4"), nullptr);
    // The output enable is in4, the fifth input after the four data pins, and the reset pin has
    // its own "Pin_reset" id.
    EXPECT_EQ(decoder()->getOePin(), c.circuit()->getPin("D-1-in4"));
    EXPECT_EQ(decoder()->getResetPin(), c.circuit()->getPin("D-1-Pin_reset"));
    EXPECT_EQ(decoder()->getResetPin()->getPinMode(), IoPin::input);
    EXPECT_EQ(decoder()->getOtherPins().size(), 1u);
    EXPECT_NE(c.circuit()->getPin("D-1-out6"), nullptr);
}

struct CustomCase
{
    const char* text;
    bool accepted;
    std::vector<int> entries;  // the first entries after the text
};

void PrintTo(const CustomCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}

class CustomSegments : public ::testing::TestWithParam<CustomCase>
{
};

TEST_P(CustomSegments, FillTheTableFromTheFront)
{
    const CustomCase& k = GetParam();
    PartCircuit c(item("BcdTo7S", "D-1"));
    auto* d = c.get<BcdTo7S>("D-1");
    StderrCapture err;
    // Every text, accepted or refused, is kept as the property's value, which the check below
    // relies on.
    EXPECT_EQ(c.set("D-1", "Custom_Segments", k.text), k.accepted);
    EXPECT_EQ(err.text().empty(), k.accepted) << err.text();
    EXPECT_EQ(c.prop("D-1", "Custom_Segments"), k.text);
    for (std::size_t i = 0; i < k.entries.size(); ++i)
        EXPECT_EQ(d->getTableEntry(static_cast<int>(i)), k.entries[i]) << "entry " << i;
}

// In an accepted text the pieces fill the entries in order: 300 gives 44 and -1 gives 255, "12abc"
// is read as 12, an empty piece is skipped and the entries after the text become 0. The empty text
// brings back the font, whose first entries 0x3F, 0x06, 0x5B and 0x4F are the glyphs for 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    BcdTo7S, CustomSegments,
    ::testing::Values(CustomCase{"1,2,4", true, {1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      CustomCase{"1,,2", true, {1, 2, 0}}, CustomCase{"300", true, {44, 0}},
                      CustomCase{" -1,12abc", true, {255, 12, 0}},
                      // The entries before the failing piece take their values, the rest keep the font.
                      CustomCase{"7,x", false, {7, 0x06, 0x5B}}, CustomCase{"5,99999999999", false, {5, 0x06}},
                      CustomCase{"", true, {0x3F, 0x06, 0x5B, 0x4F}}),
    tarnek_test::named_by([](const CustomCase& c) { return tarnek_test::spelled(c.text); }));

// With the rails at their starting level the value is 0, so the word shows entry 0: the font's
// 0x3F, then 1 from "1,2,4".
TEST(BcdTo7S, TheEmptyTextBringsTheFontBackAndANewTableShowsAtTheNextWindow)
{
    PartCircuit c(item("BcdTo7S", "D-1") + rails_on(kInputs));
    c.start();
    c.windows(1);
    EXPECT_EQ(out_word(c, "D-1", 7), 0x3Fu);
    ASSERT_TRUE(c.set("D-1", "Custom_Segments", "1,2,4"));
    c.windows(1);
    EXPECT_EQ(out_word(c, "D-1", 7), 1u);
    ASSERT_TRUE(c.set("D-1", "Custom_Segments", ""));
    c.windows(1);
    EXPECT_EQ(out_word(c, "D-1", 7), 0x3Fu);
}

// "UseRS" with the reset pin on a rail: active low by default, active high
// with "Reset_Inverted" false. The reset clears the outputs, not the state.
class Reset : public Decoder
{
protected:
    // The reset rail starts low, so with the default active-low polarity the outputs begin
    // cleared.
    Reset() : Decoder({{"UseRS", "true"}}, rail_on("D-1-Pin_reset")) {}
};

TEST_F(Reset, PolarityFollowsResetInvertedAndTheStateTextStays)
{
    // A state text of 127 has all seven segment bits set, so the 8 is still decoded while the
    // outputs are held clear.
    show(8);
    EXPECT_EQ(lit(), "") << "reset pin low: outputs cleared";
    EXPECT_EQ(decoder()->getStateText(), "127");
    ASSERT_TRUE(drive(c, "D-1-Pin_reset", true));
    c.windows(1);
    EXPECT_EQ(lit(), "abcdefg");

    // The change takes effect without stopping the run: the reset pin, still high, now counts as
    // active and clears the outputs.
    ASSERT_TRUE(c.set("D-1", "Reset_Inverted", "false"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(1);
    EXPECT_EQ(lit(), "");
    ASSERT_TRUE(drive(c, "D-1-Pin_reset", false));
    c.windows(1);
    EXPECT_EQ(lit(), "abcdefg");
}

TEST_F(Reset, UseRsOffIgnoresTheResetPinAndRemovesItsWire)
{
    ASSERT_TRUE(c.set("D-1", "UseRS", "false"));
    // Turning UseRS off takes the wire off the rail's output pin.
    EXPECT_EQ(c.circuit()->getPin("Rail-D-1-Pin_reset-outnod")->getConnector(), nullptr);
    show(1);
    EXPECT_EQ(lit(), "bc");
}

TEST_F(Decoder, TheOutputEnableHighPutsEveryOutputInHighImpedance)
{
    // The extra rail is loaded while the run is stopped and the run then restarts, so in4 is at 5
    // V from the first window.
    c.stop();
    c.circuit()->loadCircuit(rail_on("D-1-in4", "5"));
    c.start();
    c.windows(1);
    for (int k = 0; k < 7; ++k)
        EXPECT_TRUE(io_pin(c, "D-1-out" + std::to_string(k))->getStateZ());
    ASSERT_TRUE(drive(c, "D-1-in4", false));
    c.windows(1);
    EXPECT_FALSE(io_pin(c, "D-1-out0")->getStateZ());
    EXPECT_EQ(lit(), "abcdef");
}

TEST_F(Decoder, AfterAStopTheStateTextIsBlank)
{
    show(9);
    EXPECT_EQ(decoder()->getStateText(), "111");
    // A stop resets the state text to "0", whatever was decoded before.
    c.stop();
    EXPECT_EQ(decoder()->getStateText(), "0");
}

}  // namespace
