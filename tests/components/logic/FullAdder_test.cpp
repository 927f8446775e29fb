// The full adder: the one-bit table, wider sums, the width change that keeps
// the carry wires, the 31-bit limit and the start of a run.

#include <ostream>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/logic/FullAdder.h"

namespace {

using namespace part_test;
using namespace logic_parts;

// An adder "A-1" of `bits` bits with rails on every input, running: A on
// in11.., B on the inputs after them.
class Adder
{
public:
    // The constructor starts the run and runs one window, so every add() begins inside a running
    // circuit.
    explicit Adder(int bits) : m_bits(bits), c(circuit(bits))
    {
        c.start();
        c.windows(1);
    }

    // Drives A, B and the carry in; a first input change brings the inputs in.
    unsigned add(std::uint64_t a, std::uint64_t b, bool carry)
    {
        // A uses pins in11 and up, and B the bits pins after them; for 4 bits, A is in11 to in14
        // and B is in15 to in18.
        for (int i = 0; i < m_bits; ++i) {
            EXPECT_TRUE(drive(c, "A-1-in" + std::to_string(11 + i), (a >> i) & 1));
            EXPECT_TRUE(drive(c, "A-1-in" + std::to_string(11 + m_bits + i), (b >> i) & 1));
        }
        // The carry in is driven last, and then one window evaluates all the changes together.
        EXPECT_TRUE(drive(c, "A-1-ci", carry));
        c.windows(1);
        // Carry out in bit 0, the sum above it.
        unsigned word = out_high(c, "A-1-co") ? 1u : 0u;
        // Sum bit i goes to word bit i + 1; for 31 bits this fills bits 1 to 31 of the unsigned
        // word.
        for (int i = 0; i < m_bits; ++i) {
            if (out_high(c, "A-1-out" + std::to_string(11 + i)))
                word |= 1u << (i + 1);
        }
        return word;
    }

    static std::string circuit(int bits)
    {
        // The carry in and all 2 * bits operand inputs get rails, so add() can drive each of them.
        std::string text = item("FullAdder", "A-1", {{"Bits", std::to_string(bits)}}) + rail_on("A-1-ci");
        for (int k = 1; k <= 2 * bits; ++k)
            text += rail_on("A-1-in" + std::to_string(10 + k));
        return text;
    }

private:
    int m_bits;

public:
    PartCircuit c;
};

TEST(FullAdder, OneBitTable)
{
    Adder adder(1);
    // Row bits 0, 1 and 2 give a, b and ci; for row 7, sum 3 is expected as (1 << 1) | 1 = 3.
    for (unsigned row = 0; row < 8; ++row) {
        const unsigned a = row & 1, b = (row >> 1) & 1, ci = row >> 2;
        const unsigned sum = a + b + ci;
        EXPECT_EQ(adder.add(a, b, ci), ((sum & 1) << 1) | (sum >> 1)) << "a " << a << " b " << b << " ci " << ci;
    }
}

TEST(FullAdder, FourBitsNinePlusEightGivesOneAndACarry)
{
    Adder adder(4);
    // 9 + 8 = 17 = 0b10001, so the sum is 1 with a carry out: (1 << 1) | 1 = 3. Then 5 + 6 + 1 =
    // 12 with no carry gives 12 << 1 = 24.
    EXPECT_EQ(adder.add(9, 8, false), (1u << 1) | 1u);
    EXPECT_EQ(adder.add(5, 6, true), 12u << 1);
}

TEST(FullAdder, ThirtyOneBitsAllHighDriveEveryOutput)
{
    Adder adder(31);
    // 2 * (2^31 - 1) + 1 = 2^32 - 1: all 31 sum bits plus the carry, which is every bit of the
    // word.
    EXPECT_EQ(adder.add(0x7FFFFFFF, 0x7FFFFFFF, true), 0xFFFFFFFFu);
}

TEST(FullAdder, OutputsStayLowFromTheStartUntilAnInputChanges)
{
    // With A and B high and the carry low, a change should give carry 1 and sum 0; before any
    // window, the outputs are still low.
    std::string text =
        item("FullAdder", "A-1") + rail_on("A-1-in11", "5") + rail_on("A-1-in12", "5") + rail_on("A-1-ci", "0");
    PartCircuit c(text);
    c.start();
    EXPECT_FALSE(out_high(c, "A-1-co"));
    c.windows(1);
    EXPECT_TRUE(out_high(c, "A-1-co")) << "the rails' first solve is a change";
    EXPECT_FALSE(out_high(c, "A-1-out11"));
}

TEST(FullAdder, AWidthChangeRenumbersThePinsAndKeepsTheCarryWires)
{
    PartCircuit c(item("FullAdder", "A-1") + rail_on("A-1-ci") + rail_on("A-1-in11") + item("Resistor", "R-1")
                  + wire("A-1-co", "R-1-lPin"));
    auto* adder = c.get<FullAdder>("A-1");
    c.start();
    // Changing the width stops the run and rebuilds the numbered pins; the carry pins keep their
    // ids and wires.
    ASSERT_TRUE(c.set("A-1", "Bits", "2"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
    std::vector<std::string> inputs, outputs;
    for (Pin* pin : adder->getInPins())
        inputs.push_back(pin->getId());
    for (Pin* pin : adder->getOutPins())
        outputs.push_back(pin->getId());
    EXPECT_EQ(inputs, (std::vector<std::string>{"A-1-ci", "A-1-in11", "A-1-in12", "A-1-in13", "A-1-in14"}));
    EXPECT_EQ(outputs, (std::vector<std::string>{"A-1-co", "A-1-out11", "A-1-out12"}));
    EXPECT_NE(c.circuit()->getPin("A-1-ci")->getConnector(), nullptr);
    EXPECT_NE(c.circuit()->getPin("A-1-co")->getConnector(), nullptr);
    EXPECT_EQ(c.circuit()->getPin("A-1-in11")->getConnector(), nullptr) << "numbered pins are new";

    // In the test's expectations, names in0 and in1 resolve to the first two numbered inputs and
    // in2 to the carry in, while out0 is the sum pin, out1 is the carry out and out2 does not
    // exist.
    EXPECT_EQ(adder->getPinByName("in0"), adder->getInPins()[1]);
    EXPECT_EQ(adder->getPinByName("in1"), adder->getInPins()[2]);
    EXPECT_EQ(adder->getPinByName("in2"), c.circuit()->getPin("A-1-ci"));
    EXPECT_EQ(adder->getPinByName("out0"), adder->getOutPins()[1]);
    EXPECT_EQ(adder->getPinByName("out1"), c.circuit()->getPin("A-1-co"));
    EXPECT_EQ(adder->getPinByName("out2"), nullptr);
}

struct BitsCase
{
    const char* text;
    bool accepted;
    int bits;
};

void PrintTo(const BitsCase& c, std::ostream* os)
{
    *os << "Bits \"" << c.text << "\"";
}

class AdderBits : public ::testing::TestWithParam<BitsCase>
{
};

// Starting from 4 bits, values of 0 and -3 are accepted and raised to 1, and 31 is kept. Values of
// 32 and 100000 are refused with a stderr message, which leaves 4 bits and 2 * 4 + 1 = 9 inputs.
TEST_P(AdderBits, AreRaisedTo1AndRefusedAbove31)
{
    PartCircuit c(item("FullAdder", "A-1", {{"Bits", "4"}}));
    StderrCapture err;
    EXPECT_EQ(c.set("A-1", "Bits", GetParam().text), GetParam().accepted);
    EXPECT_EQ(err.text().empty(), GetParam().accepted) << err.text();
    EXPECT_EQ(c.get<FullAdder>("A-1")->getBits(), GetParam().bits);
    EXPECT_EQ(c.get<FullAdder>("A-1")->getNumInputs(), 2 * GetParam().bits + 1);
}

INSTANTIATE_TEST_SUITE_P(FullAdder, AdderBits,
                         ::testing::Values(BitsCase{"0", true, 1}, BitsCase{"-3", true, 1}, BitsCase{"31", true, 31},
                                           BitsCase{"32", false, 4}, BitsCase{"100000", false, 4}),
                         tarnek_test::named_by(&BitsCase::text));

}  // namespace
