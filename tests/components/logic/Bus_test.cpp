// The bus: how nodes pass along bus wires by bit number at the start of a
// run, and the line count and start bit.

#include <ostream>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/logic/Bus.h"

namespace {

using namespace part_test;

// Tests how buses join nodes when a run starts, and how Num_Bits and Start_Bit change a bus.
// line() names a bus line pin, and load() hangs a resistor on a pin, so that the tests can compare
// the nodes of the resistors' lPin pins. ePin0 and busPinI are the pins through which buses join
// one another, and they have no node once the run starts. The refusal cases check the exact error
// line and that both values and the run are kept.
std::string line(const std::string& bus, int j)
{
    // For j from 1, line j carries bit Start_Bit + j - 1: with Start_Bit 4, ePin1 carries bit 4
    // and ePin8 carries bit 11.
    return bus + "-ePin" + std::to_string(j);
}

// A resistor "R-<name>" on a pin, so that the pin has something to join.
std::string load(const std::string& pin, const std::string& name)
{
    return item("Resistor", "R-" + name) + wire(pin, "R-" + name + "-lPin");
}

TEST(Bus, TwoJoinedBusesCarryEachBitToTheSameBitOnly)
{
    PartCircuit c(item("Bus", "Bus-A") + item("Bus", "Bus-B") + wire("Bus-A-busPinI", "Bus-B-ePin0")
                  + load(line("Bus-A", 4), "a3") + load(line("Bus-B", 4), "b3") + load(line("Bus-A", 5), "a4")
                  + load(line("Bus-B", 3), "b2"));
    c.start();
    ASSERT_NE(c.node("R-a3-lPin"), nullptr);
    EXPECT_EQ(c.node("R-a3-lPin"), c.node("R-b3-lPin"));
    EXPECT_NE(c.node("R-a4-lPin"), c.node("R-a3-lPin"));
    EXPECT_NE(c.node("R-b2-lPin"), c.node("R-a3-lPin"));
    EXPECT_NE(c.node("R-a4-lPin"), c.node("R-b2-lPin"));
    // Once joined, neither joining pin nor a bus's own ePin0 belongs to a node.
    for (const char* pin : {"Bus-A-busPinI", "Bus-B-ePin0", "Bus-A-ePin0", "Bus-B-busPinI"})
        EXPECT_EQ(c.node(pin), nullptr) << pin;
}

TEST(Bus, AStartBitLetsABusCarryASliceOfAnother)
{
    PartCircuit c(item("Bus", "Bus-A") + item("Bus", "Bus-B", {{"Start_Bit", "4"}})
                  + wire("Bus-A-ePin0", "Bus-B-busPinI") + load(line("Bus-A", 5), "a4") + load(line("Bus-B", 1), "b4")
                  + load(line("Bus-A", 8), "a7") + load(line("Bus-B", 4), "b7") + load(line("Bus-A", 1), "a0")
                  + load(line("Bus-B", 8), "b11"));
    c.start();
    EXPECT_EQ(c.node("R-a4-lPin"), c.node("R-b4-lPin"));
    EXPECT_EQ(c.node("R-a7-lPin"), c.node("R-b7-lPin"));
    EXPECT_NE(c.node("R-a0-lPin"), c.node("R-b4-lPin"));
    EXPECT_NE(c.node("R-b11-lPin"), c.node("R-a7-lPin"));
    // a0's node holds only the bus line and the resistor pin.
    EXPECT_EQ(c.node("R-a0-lPin")->getPins().size(), 2u) << "bit 0 joins nothing across";
}

TEST(Bus, AChainOfThreeJoinsEqualBitsThroughAll)
{
    // The A to B and B to C joins chain together, so bit 1 forms one node across all three buses.
    PartCircuit c(item("Bus", "Bus-A") + item("Bus", "Bus-B") + item("Bus", "Bus-C")
                  + wire("Bus-A-busPinI", "Bus-B-ePin0") + wire("Bus-B-busPinI", "Bus-C-ePin0")
                  + load(line("Bus-A", 2), "a") + load(line("Bus-C", 2), "c") + load(line("Bus-B", 2), "b"));
    c.start();
    ASSERT_NE(c.node("R-a-lPin"), nullptr);
    EXPECT_EQ(c.node("R-a-lPin"), c.node("R-c-lPin"));
    EXPECT_EQ(c.node("R-a-lPin"), c.node("R-b-lPin"));
}

TEST(Bus, NumBitsReplacesTheLinesAndStopsARun)
{
    PartCircuit c(item("Bus", "Bus-A") + load(line("Bus-A", 1), "a"));
    auto* bus = c.get<Bus>("Bus-A");
    c.start();
    // Setting Num_Bits stops the run and leaves ePin0 to ePin3 plus busPinI, which is why
    // getNumEpins counts 5.
    ASSERT_TRUE(c.set("Bus-A", "Num_Bits", "3"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    std::vector<std::string> ids;
    for (Pin* pin : bus->getPins())
        ids.push_back(pin->getId());
    EXPECT_EQ(ids,
              (std::vector<std::string>{"Bus-A-ePin0", "Bus-A-ePin1", "Bus-A-ePin2", "Bus-A-ePin3", "Bus-A-busPinI"}));
    EXPECT_EQ(c.circuit()->getPin("R-a-lPin")->getConnector(), nullptr) << "the old line lost its wire";
    EXPECT_EQ(c.circuit()->getPin("Bus-A-ePin4"), nullptr);
    EXPECT_EQ(bus->getNumEpins(), 5);
}

TEST(Bus, StartBitRenumbersTheLinesWithoutTouchingTheirWires)
{
    PartCircuit c(item("Bus", "Bus-A") + load(line("Bus-A", 1), "a"));
    // Start_Bit changes only the bit number each line carries; wires stay on the same pins.
    ASSERT_TRUE(c.set("Bus-A", "Start_Bit", "4"));
    EXPECT_EQ(c.circuit()->getPin(line("Bus-A", 1))->getIndex(), 4);
    EXPECT_EQ(c.circuit()->getPin(line("Bus-A", 8))->getIndex(), 11);
    EXPECT_NE(c.circuit()->getPin("R-a-lPin")->getConnector(), nullptr);
    ASSERT_TRUE(c.set("Bus-A", "Start_Bit", "-2"));
    EXPECT_EQ(c.value("Bus-A", "Start_Bit"), 0);
    EXPECT_EQ(c.circuit()->getPin(line("Bus-A", 3))->getIndex(), 2);
}

struct RefusalCase
{
    const char* property;
    const char* text;
    const char* line;  // what the error stream holds afterwards
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class BusRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(BusRefusals, ChangeNothingAndTheRunGoesOn)
{
    // Starting at 2147483600, the 8 default lines end at bit 2147483607. Sixty-four lines would
    // end at 2147483663, and Start_Bit 2147483645 with 8 lines would end at 2147483652, both past
    // 2147483647.
    PartCircuit c(item("Bus", "Bus-A", {{"Start_Bit", "2147483600"}}));
    c.start();
    StderrCapture err;
    EXPECT_FALSE(c.set("Bus-A", GetParam().property, GetParam().text));
    EXPECT_EQ(err.text(), GetParam().line);
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_EQ(c.value("Bus-A", "Num_Bits"), 8);
    // A refused value leaves both properties as they were.
    EXPECT_EQ(c.value("Bus-A", "Start_Bit"), 2147483600);
}

INSTANTIATE_TEST_SUITE_P(
    Bus, BusRefusals,
    ::testing::Values(RefusalCase{"Num_Bits", "0", "Error: Bus-A Num_Bits: \"0\" is not within 1 to 64\n"},
                      RefusalCase{"Num_Bits", "-1", "Error: Bus-A Num_Bits: \"-1\" is not within 1 to 64\n"},
                      RefusalCase{"Num_Bits", "65", "Error: Bus-A Num_Bits: \"65\" is not within 1 to 64\n"},
                      RefusalCase{"Num_Bits", "100000", "Error: Bus-A Num_Bits: \"100000\" is not within 1 to 64\n"},
                      // From bit 2147483600 the 64th line would be past the last int.
                      RefusalCase{"Num_Bits", "64",
                                  "Error: Bus-A Num_Bits: \"64\" would carry a line's bit number past 2147483647\n"},
                      RefusalCase{
                          "Start_Bit", "2147483645",
                          "Error: Bus-A Start_Bit: \"2147483645\" would carry a line's bit number past 2147483647\n"}),
    tarnek_test::named_by([](const RefusalCase& c) { return tarnek_test::test_name(c.property, c.text); }));

}  // namespace
