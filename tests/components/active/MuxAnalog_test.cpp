// The analog multiplexer: pins and channels, the rebuild of address bits
// and its bound, control levels against 2.5 V, the 10 ns switching event,
// impedance changes, and removal from its circuit.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/MuxAnalog.h"
#include "components/common/PartCircuit.h"
#include "framework/Circuit.h"
#include "kernel/eNode.h"
#include "kernel/eResistor.h"

namespace {

using namespace part_test;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

// Admittance that every unselected channel resistor is expected to hold; an open channel in series
// with a 1 kOhm load leaves about 5 uV on the load.
constexpr double kOpen = 1e-9;

// 5 V on the common pin; rails on the first three address pins and on the
// enable pin; channels 0 and 5 loaded with 1 kOhm each.
std::string mux_circuit(const std::string& a0, const std::string& a1, const std::string& a2,
                        const std::string& enable = "0", const Attributes& mux = {})
{
    // The enable rail defaults to "0", which enables the part, since the enable pin is inverted
    // and active only below 2.5 V. Pin ids follow the "<part>-<pin>" form used by wire().
    std::string text = item("MuxAnalog", "Mux-1", mux) + item("Rail", "In", {{"Voltage", "5"}})
                       + wire("In-outnod", "Mux-1-PinInput") + item("Rail", "En", {{"Voltage", enable}})
                       + wire("En-outnod", "Mux-1-PinEnable");
    // Element i drives address pin i, so a2 is the most significant of the three bits: "0", "0",
    // "5" selects channel 4.
    const std::string addresses[] = {a0, a1, a2};
    for (int i = 0; i < 3; ++i) {
        const std::string rail = "A" + std::to_string(i);
        text += item("Rail", rail, {{"Voltage", addresses[i]}})
                + wire(rail + "-outnod", "Mux-1-pinAddr" + std::to_string(i));
    }
    // Only channels 0 and 5 get loads, and each load adds two wires, only one of which touches the
    // multiplexer. Cutting back to one bit therefore removes just one channel wire.
    for (const char* channel : {"0", "5"}) {
        const std::string load = std::string("Load") + channel;
        text += item("Resistor", load, {{"Resistance", "1 k"}}) + item("Ground", "G" + std::string(channel))
                + wire("Mux-1-pin" + std::string(channel), load + "-lPin")
                + wire(load + "-rPin", "G" + std::string(channel) + "-Gnd");
    }
    return text;
}

// The channel admittances, in channel order.
std::vector<double> admittances(const MuxAnalog* mux)
{
    // The order follows getChannels(), so the vector can be compared directly with one built by
    // connected().
    std::vector<double> values;
    for (int i = 0; i < mux->getChannels(); ++i)
        values.push_back(mux->getChannelResistor(i)->getAdmit());
    return values;
}

// The default admittance of 1000 is the reciprocal of the default 0.001 Ohm impedance; with 10 Ohm
// it is 0.1. Passing -1 as selected leaves every channel open.
std::vector<double> connected(int channels, int selected, double admit = 1000)
{
    std::vector<double> values(static_cast<std::size_t>(channels), kOpen);
    if (selected >= 0)
        values[static_cast<std::size_t>(selected)] = admit;
    return values;
}

TEST(MuxAnalog, NewMultiplexerHasThreeAddressBitsAndEightOpenChannels)
{
    PartCircuit c(item("MuxAnalog", "Mux-2"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-2");
    ASSERT_NE(mux, nullptr);
    EXPECT_DOUBLE_EQ(c.value("Mux-2", "Address_Bits"), 3);
    EXPECT_DOUBLE_EQ(c.value("Mux-2", "Impedance"), 0.001);
    EXPECT_TRUE(mux->getPins().empty());
    EXPECT_TRUE(mux->getEnablePin()->isInverted());
    EXPECT_EQ(mux->getInputPin()->getId(), "Mux-2-PinInput");
    EXPECT_EQ(mux->getEnablePin()->getId(), "Mux-2-PinEnable");
    ASSERT_EQ(mux->getAddrPins().size(), 3u);
    ASSERT_EQ(mux->getChannelPins().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        if (i < 3) {
            EXPECT_EQ(mux->getAddrPins()[static_cast<std::size_t>(i)]->getId(), "Mux-2-pinAddr" + n);
        }
        EXPECT_EQ(mux->getChannelPins()[static_cast<std::size_t>(i)]->getId(), "Mux-2-pin" + n);
        eResistor* r = mux->getChannelResistor(i);
        EXPECT_EQ(r->getId(), "Mux-2-resistor" + n);
        EXPECT_EQ(r->getEpin(0)->getId(), "Mux-2-resistor" + n + "-pinL");
        // Each channel resistor's first pin is the multiplexer's own internal pin at the same
        // index, and its second pin is the channel pin.
        EXPECT_EQ(r->getEpin(0), mux->getEpin(i));
        EXPECT_EQ(r->getEpin(1), mux->getChannelPins()[static_cast<std::size_t>(i)]);
        EXPECT_NE(c.circuit()->getPin("Mux-2-pin" + n), nullptr);
    }
    // No run has read the controls yet, so all eight channels are still open.
    EXPECT_EQ(admittances(mux), connected(8, -1));
}

// Impedance must be finite and above 0. Address_Bits at or below 0 becomes 1, and above 16 it is
// refused and 3 is kept. For 1e12, the message shows the text already converted to the largest
// int.
INSTANTIATE_TEST_SUITE_P(
    MuxAnalog, PropertyUpdates,
    ::testing::Combine(::testing::Values("MuxAnalog"),
                       ::testing::Values(UpdateCase{"ImpedanceStored", "Impedance", "10", true, 10, ""},
                                         UpdateCase{"ImpedanceZeroRefused", "Impedance", "0", false, 0.001,
                                                    "Error: Part-1 Impedance: \"0\" is not above 0\n"},
                                         UpdateCase{"ImpedanceNegativeRefused", "Impedance", "-1", false, 0.001,
                                                    "Error: Part-1 Impedance: \"-1\" is not above 0\n"},
                                         UpdateCase{"ImpedanceNotFinite", "Impedance", "inf", false, 0.001,
                                                    "Error: Part-1 Impedance: \"inf\" is not a finite number\n"},
                                         UpdateCase{"BitsZeroGivesOne", "Address_Bits", "0", true, 1, ""},
                                         UpdateCase{"BitsNegativeGivesOne", "Address_Bits", "-4", true, 1, ""},
                                         UpdateCase{"BitsFive", "Address_Bits", "5", true, 5, ""},
                                         UpdateCase{"BitsAboveBoundRefused", "Address_Bits", "17", false, 3,
                                                    "Error: Part-1 Address_Bits: \"17\" is more than 16\n"},
                                         UpdateCase{"BitsHugeRefused", "Address_Bits", "1e12", false, 3,
                                                    "Error: Part-1 Address_Bits: \"2147483647\" is more than 16\n"})),
    active_test::update_name);

// 3 -> 1 -> 3 bits: address pins 1 and 2 and channels 2 to 7 go with their
// wires, and come back unwired and open.
TEST(MuxAnalog, FewerBitsDeleteChannelsAndMoreBitsMakeThemUnwired)
{
    PartCircuit c(mux_circuit("0", "0", "5"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-1");
    // The wire count is taken before the rebuild so that both rebuilds can be measured against it.
    const std::size_t wires = c.circuit()->getConnectors().size();
    ASSERT_TRUE(c.set("Mux-1", "Address_Bits", "1"));
    EXPECT_EQ(mux->getAddrPins().size(), 1u);
    EXPECT_EQ(mux->getChannels(), 2);
    EXPECT_EQ(c.circuit()->getPin("Mux-1-pinAddr1"), nullptr);
    EXPECT_EQ(c.circuit()->getPin("Mux-1-pin5"), nullptr);
    EXPECT_EQ(c.circuit()->getConnectors().size(), wires - 3);  // two address rails, channel 5's load

    // The recreated channels, and channel 0 too, come back open because no run has chosen a
    // channel since.
    ASSERT_TRUE(c.set("Mux-1", "Address_Bits", "3"));
    EXPECT_EQ(mux->getChannels(), 8);
    EXPECT_EQ(admittances(mux), connected(8, -1));
    Pin* pin5 = c.circuit()->getPin("Mux-1-pin5");
    ASSERT_NE(pin5, nullptr);
    EXPECT_EQ(pin5->getConnector(), nullptr);
    // The count is the same as after the cut, so the recreated pins gained no wires back.
    EXPECT_EQ(c.circuit()->getConnectors().size(), wires - 3);
}

TEST(MuxAnalog, TheBoundFromACircuitTextKeepsTheDefault)
{
    StderrCapture err;
    // The refused value is reported in the load errors while the part is still built, with its
    // default of 3 bits.
    PartCircuit c(item("MuxAnalog", "Mux-1", {{"Address_Bits", "40"}}));
    EXPECT_EQ(c.get<MuxAnalog>("Mux-1")->getChannels(), 8);
    EXPECT_NE(c.loadErrors().find("Error: Mux-1 Address_Bits: \"40\" is more than 16\n"), std::string::npos);
}

// Address pins 0 and 2 high: channel 5 connects 10 ns after the controls
// were read, and channel 0 opens at the same moment.
TEST(MuxAnalog, ANewSelectionSwitchesTenNanosecondsLater)
{
    PartCircuit c(mux_circuit("0", "0", "0"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-1");
    c.start();
    c.windows(2);
    ASSERT_EQ(admittances(mux), connected(8, 0));
    // All addresses are low, so channel 0 carries the 5 V through 0.001 Ohm into its 1 kOhm load.
    ASSERT_NEAR(c.volt("Load0-lPin"), 5, 1e-5);

    // The node voltages are set directly and voltChanged is called by hand, so the controls are
    // read without a solve; binary 101 gives channel 5.
    c.node("Mux-1-pinAddr0")->setVolt(5);
    c.node("Mux-1-pinAddr2")->setVolt(5);
    mux->voltChanged();
    EXPECT_EQ(mux->getSelected(), 5);
    // The 10 ns appear here as 10000 in the simulator's time units, added to the time at which the
    // controls were read.
    EXPECT_EQ(mux->getEventTime(), c.sim()->getSimTime() + 10000);
    // Until the event runs, the previous selection stays connected.
    EXPECT_EQ(admittances(mux), connected(8, 0));
    mux->runEvent();
    EXPECT_EQ(admittances(mux), connected(8, 5));
}

struct ControlCase
{
    const char* name;
    const char* a0;
    const char* a1;
    const char* a2;
    const char* enable;
    // The expected admittances and load voltages use the same -1 through connected().
    int selected;  // -1: disabled
};

// Google Test prints parameters with this function, so a failing case shows its control voltages.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name << ": A0 " << c.a0 << " V, A1 " << c.a1 << " V, A2 " << c.a2 << " V, En " << c.enable << " V";
}

class MuxControls : public ::testing::TestWithParam<ControlCase>
{
};

// Levels strictly above 2.5 V are 1 bits; the enable is active below
// 2.5 V only. The loads show where the 5 V went.
TEST_P(MuxControls, SelectTheChannelWithinAWindow)
{
    const ControlCase& m = GetParam();
    PartCircuit c(mux_circuit("0", "0", "0"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-1");
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("A0", "Voltage", m.a0));
    ASSERT_TRUE(c.set("A1", "Voltage", m.a1));
    ASSERT_TRUE(c.set("A2", "Voltage", m.a2));
    ASSERT_TRUE(c.set("En", "Voltage", m.enable));
    // The rails are changed between windows, so the new selection must appear within the following
    // two windows, the 10 ns switch included.
    c.windows(2);
    EXPECT_EQ(admittances(mux), connected(8, m.selected));
    // A connected channel divides 5 V between 0.001 Ohm and 1000 Ohm, giving 5 x 1000 / 1000.001.
    // An open one gives about 5 x 1e-9 x 1000, which is within the 1e-5 tolerance.
    EXPECT_NEAR(c.volt("Load0-lPin"), m.selected == 0 ? 5 * 1000 / 1000.001 : 5 * 1e-9 * 1000, 1e-5);
    EXPECT_NEAR(c.volt("Load5-lPin"), m.selected == 5 ? 5 * 1000 / 1000.001 : 5 * 1e-9 * 1000, 1e-5);
}

// At exactly 2.5 V, A0 reads as 0, so 2.5 V on A0 and 5 V on A2 select channel 4 rather than 5. At
// 2.5 V the enable is already off.
INSTANTIATE_TEST_SUITE_P(MuxAnalog, MuxControls,
                         ::testing::Values(ControlCase{"Channel5", "5", "0", "5", "0", 5},
                                           ControlCase{"Channel0", "0", "0", "0", "0", 0},
                                           ControlCase{"AtTheThresholdIsZero", "2.5", "0", "5", "0", 4},
                                           ControlCase{"JustAbove", "2.5001", "0", "5", "0", 5},
                                           ControlCase{"EnableAtTheThresholdDisables", "5", "0", "5", "2.5", -1},
                                           ControlCase{"EnableHighDisables", "5", "0", "5", "5", -1},
                                           ControlCase{"EnableJustBelow", "5", "0", "5", "2.4999", 5}),
                         tarnek_test::named_by(&ControlCase::name));

// A new impedance is not pushed into the connected channel: it reaches the
// next one that connects.
TEST(MuxAnalog, ANewImpedanceReachesTheNextConnectedChannel)
{
    PartCircuit c(mux_circuit("0", "0", "0"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-1");
    c.start();
    c.windows(2);
    ASSERT_TRUE(c.set("Mux-1", "Impedance", "10"));
    c.windows(2);
    // Two windows after the change, channel 0 still has the old admittance of 1000.
    EXPECT_EQ(admittances(mux), connected(8, 0));
    ASSERT_TRUE(c.set("A0", "Voltage", "5"));
    ASSERT_TRUE(c.set("A2", "Voltage", "5"));
    c.windows(2);
    // Channel 5 connects with 1 / 10 Ohm = 0.1, and its load sees 5 x 1000 / 1010.
    EXPECT_EQ(admittances(mux), connected(8, 5, 0.1));
    EXPECT_NEAR(c.volt("Load5-lPin"), 5 * 1000 / 1010.0, 1e-6);
}

// A change of "Address_Bits" stops a run; the same value changes nothing.
TEST(MuxAnalog, AddressBitsDuringARunStopIt)
{
    PartCircuit c(mux_circuit("0", "0", "0"));
    c.start();
    c.windows(1);
    // Setting the value it already has keeps the run going.
    ASSERT_TRUE(c.set("Mux-1", "Address_Bits", "3"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    ASSERT_TRUE(c.set("Mux-1", "Address_Bits", "1"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
}

// Removed from its circuit, the multiplexer leaves it with every pin and
// wire, although its general pin table is empty.
TEST(MuxAnalog, RemovalTakesItOutOfItsCircuit)
{
    PartCircuit c(mux_circuit("0", "0", "5"));
    MuxAnalog* mux = c.get<MuxAnalog>("Mux-1");
    // The part is removed with its pins; the null connector on the input rail shows that the wire
    // to the multiplexer left with it.
    c.circuit()->removeComponent(mux);
    EXPECT_EQ(c.circuit()->getComponent("Mux-1"), nullptr);
    for (const char* pin : {"Mux-1-pinAddr0", "Mux-1-pin0", "Mux-1-pin7"})
        EXPECT_EQ(c.circuit()->getPin(pin), nullptr) << pin;
    EXPECT_EQ(c.circuit()->getPin("In-outnod")->getConnector(), nullptr);
    // Removed parts are freed here at the end, once no further checks refer to them.
    c.circuit()->deleteRemoved();
}

}  // namespace
