// The adjustable and controlled sources and the resistor array as the host
// sees them: each drives a 1 kOhm load through a wire meter, and the host
// reads the wire meter's current (and a probe's voltage) from the 20 ms
// stream while it changes their properties.

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "PartStream.h"

namespace {

using tarnek_test::circuit_header;
using tarnek_test::circuit_item;
using tarnek_test::circuit_wire;
using tarnek_test::update_message;

// "<from>" - wire meter "Wire-<n>" - 1 kOhm "Load-<n>" - ground.
std::string load(const std::string& from, const std::string& n)
{
    // The connector ids "W<n>a/b/c" and the ground "LoadGround-<n>" come from `n`, so every load
    // in one circuit needs its own `n`; the "LoadGround-" prefix keeps it apart from the
    // "Ground-<n>" that grounded() makes with the same `n`.
    return circuit_item("Wire", "Wire-" + n) + circuit_item("Resistor", "Load-" + n, "Resistance=\"1000\"")
           + circuit_item("Ground", "LoadGround-" + n) + circuit_wire("W" + n + "a", from, "Wire-" + n + "-lPin")
           + circuit_wire("W" + n + "b", "Wire-" + n + "-rPin", "Load-" + n + "-lPin")
           + circuit_wire("W" + n + "c", "Load-" + n + "-rPin", "LoadGround-" + n + "-Gnd");
}

// A pin to ground of its own.
std::string grounded(const std::string& pin, const std::string& n)
{
    return circuit_item("Ground", "Ground-" + n) + circuit_wire("G" + n, pin, "Ground-" + n + "-Gnd");
}

// The header and the ammeter that samples the wire meters.
std::string circuit(const std::string& items)
{
    // The ammeter comes before the caller's items, so every circuit built here has the wire meters
    // sampled.
    return circuit_header() + circuit_item("Ammeter", "Ammeter-1") + items;
}

class SourcesArrays : public part_stream::PartStreamTest
{
};

// The expected current is the source value over the 1 kOhm load: 3 V gives 3e-3 A. The value 5
// then streams 3 mA because MaxValue 3 caps it.
TEST_F(SourcesArrays, VoltageAndCurrentSources)
{
    start(circuit(circuit_item("Voltage Source", "Voltage Source-1", "Value_Volt=\"3\"")
                  + load("Voltage Source-1-outPin", "1")));
    streams(3e-3);
    update("Voltage Source-1", "Value_Volt", "-2");
    streams(-2e-3);
    update("Voltage Source-1", "Value_Volt", "5");
    update("Voltage Source-1", "MaxValue", "3");
    streams(3e-3);
    update("Voltage Source-1", "MinValue", "10");
    // Calls passing false expect the property to be refused, as the logged Size 257 below
    // confirms.
    update("Voltage Source-1", "Value_Volt", "nan", false);
    update("Voltage Source-1", "MaxValue", "inf", false);
    update("Voltage Source-1", "Value_Volt", "3.5");
    streams(3.5e-3);

    // The current source streams its set value unchanged: even 2 A, which would put 2 kV across
    // the load, reads 2.
    start(circuit(circuit_item("Current Source", "Current Source-1", "Value_Amp=\"0.002\"")
                  + load("Current Source-1-outPin", "1")));
    streams(2e-3);
    update("Current Source-1", "Value_Amp", "0.004");
    streams(4e-3);
    update("Current Source-1", "Value_Amp", "2");
    streams(2);
}

// The controlled source's control from a 2 V rail, or a 5 mA current from
// a 5 V rail through 1 kOhm; the wire meter on the output that carries the
// current out (output 2 for a current, output 1 for a voltage), the other
// output grounded.
std::string controlled(bool fromCurrent, bool currentOutput, const std::string& attributes)
{
    // The negative control pin and the unused output each get their own ground ("Ground-1",
    // "Ground-2").
    std::string text = circuit_item("Csource", "Csource-1", attributes) + grounded("Csource-1-cmPin", "1");
    if (fromCurrent)
        text +=
            circuit_item("Rail", "Rail-1", "Voltage=\"5\"") + circuit_item("Resistor", "Feed-1", "Resistance=\"1000\"")
            + circuit_wire("F1", "Rail-1-outnod", "Feed-1-lPin") + circuit_wire("F2", "Feed-1-rPin", "Csource-1-cpPin");
    else
        text +=
            circuit_item("Rail", "Rail-1", "Voltage=\"2\"") + circuit_wire("F1", "Rail-1-outnod", "Csource-1-cpPin");
    if (currentOutput)
        return circuit(text + load("Csource-1-s2Pin", "1") + grounded("Csource-1-s1Pin", "2"));
    return circuit(text + load("Csource-1-s1Pin", "1") + grounded("Csource-1-s2Pin", "2"));
}

TEST_F(SourcesArrays, ControlledSource)
{
    // The current output gives gain times control voltage: 0.001 * 2 V = 2 mA, and a gain of
    // -0.002 gives -4 mA.
    start(controlled(false, true, "Gain=\"0.001\""));
    streams(2e-3);
    update("Csource-1", "Gain", "-0.002");
    streams(-4e-3);
    update("Csource-1", "Current", "0.003");
    // With the control pins off, the output is the fixed Current attribute, 3 mA.
    update("Csource-1", "Control_Pins", "false");
    streams(3e-3);

    // A voltage output of 3 * 2 V = 6 V across 1 kOhm streams 6 mA.
    start(controlled(false, false, "CurrSource=\"false\" Gain=\"3\""));
    streams(6e-3);

    // The current control is 5 V through 1 kOhm, 5 mA; gain 2 gives 10 mA.
    start(controlled(true, true, "CurrControl=\"true\" Gain=\"2\""));
    streams(10e-3);

    // 5 mA * 100 gives 0.5 V on the output, 0.5 mA in the load.
    start(controlled(true, false, "CurrSource=\"false\" CurrControl=\"true\" Gain=\"100\""));
    streams(0.5e-3);

    // With no control and no Voltage attribute the load streams 5 mA, so the output stands at 5 V.
    start(controlled(false, false, "CurrSource=\"false\" Control_Pins=\"false\""));
    streams(5e-3);

    start(controlled(false, true, "Control_Pins=\"false\" Current=\"0.003\""));
    streams(3e-3);
    // A Current of -1 is accepted and the load then carries nothing.
    update("Csource-1", "Current", "-1");
    streams(0);
    update("Csource-1", "Gain", "inf", false);
    update("Csource-1", "Voltage", "nan", false);
}

// "ResistorDip-<n>": resistor `r` from pin A into a load through
// "Wire-<n>"; plain, its pin B on a 5 V rail.
std::string array(const std::string& n, int r, const std::string& attributes, bool pullUp)
{
    const std::string id = "ResistorDip-" + n;
    // Resistor `r` has pins 2r and 2r+1: pin 2r feeds the load, pin 2r+1 takes the rail. For r = 9
    // these are pins 18 and 19, which need Size 10.
    const std::string resistor = id + "-resistor" + std::to_string(r) + "-ePin";
    std::string text = circuit_item("ResistorDip", id, attributes) + load(resistor + std::to_string(2 * r), n)
                       + circuit_item("Probe", "Load-" + n, "voltMes=\"lPin\"");
    if (!pullUp)
        text += circuit_item("Rail", "Rail-" + n, "Voltage=\"5\"")
                + circuit_wire("R" + n, "Rail-" + n + "-outnod", resistor + std::to_string(2 * r + 1));
    return text;
}

TEST_F(SourcesArrays, ResistorArrays)
{
    start(circuit(array("1", 0, "", false)));
    // The default resistance is 100 Ohm: 5 V over 100 + 1000 Ohm gives 5/1100 A. After the change,
    // 5 V over 2000 Ohm gives 2.5 mA.
    streams(5.0 / 1100);
    update("ResistorDip-1", "Resistance", "1000");
    streams(2.5e-3);

    start(circuit(array("1", 9, "Resistance=\"1000\" Size=\"10\"", false)));
    streams(2.5e-3);

    // With the pull-up there is no rail, yet the 2.5 mA shows a 5 V pull-up by default. The second
    // array's 3.3 V gives 1.65 mA. At 3000 Ohm the first gives 5/4000 = 1.25 mA and 1.25 V on the
    // load.
    const std::string pulled = circuit(array("1", 0, "Resistance=\"1000\" PullUp=\"true\"", true)
                                       + array("2", 0, "Resistance=\"1000\" PullUp=\"true\" PuVolt=\"3.3\"", true));
    start(pulled);
    streams(2.5e-3);
    streams(2.5, "Load-1-lPin");
    streams(1.65e-3, "Wire-2");
    update("ResistorDip-1", "Resistance", "3000");
    streams(1.25e-3);
    streams(1.25, "Load-1-lPin");

    update("ResistorDip-1", "Size", "257", false);
    update("ResistorDip-1", "Resistance", "nan", false);
    update("ResistorDip-1", "PuVolt", "inf", false);
    update("ResistorDip-2", "Resistance", "2000");
    // ResistorDip-2 at 2000 Ohm gives 3.3 V over 3000 Ohm.
    streams(3.3 / 3000, "Wire-2");
    EXPECT_NE(engine->readLog().find("Error: ResistorDip-1 Size: \"257\" is more than 256\n"), std::string::npos);

    update("ResistorDip-1", "Size", "4");
    // Size 4 is accepted and ends the run, so the stream must drain before the same circuit is
    // started again.
    EXPECT_TRUE(host->drainUntilQuiet()) << "the run did not stop";
    start(pulled);
    streams(2.5e-3);
    streams(1.65e-3, "Wire-2");
}

TEST_F(SourcesArrays, NothingTheHostSendsEndsTheEngine)
{
    start(circuit(array("1", 0, "PullUp=\"true\"", true) + circuit_item("Csource", "Csource-1")
                  + circuit_item("Voltage Source", "Voltage Source-1")
                  + circuit_item("Current Source", "Current Source-1")));
    streams(5.0 / 1100);
    const char* ids[] = {"ResistorDip-1", "Csource-1", "Voltage Source-1", "Current Source-1"};
    const char* properties[] = {"Size",     "Resistance", "PullUp",     "PuVolt",       "Gain",
                                "Voltage",  "Current",    "CurrSource", "Control_Pins", "Value_Volt",
                                "MaxValue", "MinValue",   "Value_Amp"};
    // The values test the edges of parsing: empty, beyond double range, one past each 32-bit
    // integer limit, hex, a boolean word and negative zero.
    const char* values[] = {"", "-1e308", "1e308", "2147483648", "-2147483649", "1e400", "0x10", "true", "-0"};
    for (const char* id : ids)
        for (const char* property : properties)
            for (const char* value : values)
                ASSERT_TRUE(host->send(update_message(id, property, value)));
    // Each update message gets one reply: 4 * 13 * 9 = 468 replies are read before the restart.
    for (std::size_t i = 0; i < std::size(ids) * std::size(properties) * std::size(values); ++i)
        ASSERT_TRUE(host->reply()) << i << "\n" << engine->readLog();
    // Still serving: a new circuit runs.
    start(circuit(array("1", 0, "", false)));
    streams(5.0 / 1100);
}

}  // namespace
