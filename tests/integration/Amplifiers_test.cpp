// Operational amplifiers, the voltage regulator and the analog multiplexer
// in real-time runs as the host sees them: probes on their outputs and
// loads follow rail changes and property updates from the host; refused
// values leave the run as it was; a new address size stops the run.
//
// Nothing here measures wall-clock time: frames are awaited with generous
// time-outs, and assertions are on the values the stream carries.

#include <string>

#include <gtest/gtest.h>

#include "ProbeRanges.h"

namespace {

using host_run::CircuitText;

using Amplifiers = probe_ranges::ProbeRangeTest;

// Followers of 2 V (2 x 1000 / 1001 = 1.998 V) and of 7 V (held at the
// 5 V rail until the rail goes to 12 V: 6.993 V), and a non-inverting gain
// of two from 1 V (1000 / 501 = 1.996 V), each output probed.
TEST_F(Amplifiers, FollowersAndAGainStageSettleAtTheirLoopSolutions)
{
    CircuitText c;
    c.item("opAmp", "OpAmp-1")
        .item("Probe", "OpAmp-1", "voltMes=\"output\"")
        .rail("1", "2", "OpAmp-1-inputNinv")
        .wire("OpAmp-1-output", "OpAmp-1-inputInv")
        .item("opAmp", "OpAmp-2")
        .item("Probe", "OpAmp-2", "voltMes=\"output\"")
        .rail("2", "7", "OpAmp-2-inputNinv")
        .wire("OpAmp-2-output", "OpAmp-2-inputInv")
        .item("opAmp", "OpAmp-3")
        .item("Probe", "OpAmp-3", "voltMes=\"output\"")
        .rail("3", "1", "OpAmp-3-inputNinv")
        .item("Resistor", "Rf", "Resistance=\"1 k\"")
        .item("Resistor", "Rg", "Resistance=\"1 k\"")
        .item("Ground", "Ground-3")
        .item("Node", "Node-1", "Num=\"3\"")
        .wire("OpAmp-3-output", "Rf-lPin")
        .wire("Rf-rPin", "Node-1-0")
        .wire("Node-1-1", "OpAmp-3-inputInv")
        .wire("Node-1-2", "Rg-lPin")
        .wire("Rg-rPin", "Ground-3-Gnd");
    start(c);
    ASSERT_TRUE(seen({{"OpAmp-1-output", {1.997, 1.999}},
                      {"OpAmp-2-output", {4.9995, 5.0005}},
                      {"OpAmp-3-output", {1.994, 1.998}}}));

    EXPECT_EQ(update("OpAmp-2", "Volt_Pos", "12"), yes);
    ASSERT_TRUE(seen({{"OpAmp-2-output", {6.99, 7.0}}}));

    EXPECT_EQ(update("OpAmp-1", "Gain", "-5"), no);
    EXPECT_TRUE(stays({{"OpAmp-1-output", {1.997, 1.999}}, {"OpAmp-3-output", {1.994, 1.998}}}));
}

// A regulator set to 3.3 V, fed from 5 V, into 1 kOhm; at 4.8 V it drops
// out to 5 V - 0.7 V; from a 0.5 V input its output is 0 V.
TEST_F(Amplifiers, RegulatorHoldsItsOutputAndDropsOut)
{
    CircuitText c;
    c.item("VoltReg", "VoltReg-1", "Voltage=\"3.3\"")
        .item("Probe", "VoltReg-1", "voltMes=\"output\"")
        .item("Ground", "Ground-1")
        .rail("1", "5", "VoltReg-1-input")
        .wire("VoltReg-1-ref", "Ground-1-Gnd")
        .load("2", "VoltReg-1-output");
    start(c);
    ASSERT_TRUE(seen({{"VoltReg-1-output", {3.295, 3.305}}}));

    EXPECT_EQ(update("VoltReg-1", "Voltage", "4.8"), yes);
    ASSERT_TRUE(seen({{"VoltReg-1-output", {4.29, 4.31}}}));

    EXPECT_EQ(update("Rail-1", "Voltage", "0.5"), yes);
    ASSERT_TRUE(seen({{"VoltReg-1-output", {-0.001, 0.001}}}));
}

// 5 V through a multiplexer to the load of channel 0 or 1, chosen by the
// address rail. A zero impedance is refused and the next connected channel
// still conducts; 40 address bits are refused (in the circuit text too, for
// a second multiplexer) and the run goes on; 1 address bit stops the run.
TEST_F(Amplifiers, MultiplexerMovesTheInputBetweenItsLoads)
{
    CircuitText c;
    c.item("MuxAnalog", "Mux-1")
        .item("MuxAnalog", "Mux-2", "Address_Bits=\"40\"")
        .rail("1", "5", "Mux-1-PinInput")
        .rail("2", "0", "Mux-1-pinAddr0")
        .load("3", "Mux-1-pin0")
        .load("4", "Mux-1-pin1");
    start(c);
    ASSERT_TRUE(seen({{"Resistor-3-lPin", {4.99, 5.0}}, {"Resistor-4-lPin", {-0.001, 0.001}}}));
    EXPECT_NE(engine->readLog().find("Error: Mux-2 Address_Bits: \"40\" is more than 16\n"), std::string::npos);

    EXPECT_EQ(update("Rail-2", "Voltage", "5"), yes);
    ASSERT_TRUE(seen({{"Resistor-3-lPin", {-0.001, 0.001}}, {"Resistor-4-lPin", {4.99, 5.0}}}));

    EXPECT_EQ(update("Mux-1", "Impedance", "0"), no);
    EXPECT_EQ(update("Rail-2", "Voltage", "0"), yes);
    ASSERT_TRUE(seen({{"Resistor-3-lPin", {4.99, 5.0}}, {"Resistor-4-lPin", {-0.001, 0.001}}}));

    EXPECT_EQ(update("Mux-1", "Address_Bits", "40"), no);
    EXPECT_TRUE(stays({{"Resistor-3-lPin", {4.99, 5.0}}}));

    EXPECT_EQ(update("Mux-1", "Address_Bits", "1"), yes);
    expectStreamEnds();
}

}  // namespace
