// The variable resistor, the potentiometer and the resistive sensors as the
// host sees them: a 5 V rail drives the part through a wire meter, and the
// host reads the wire meter's current from the 20 ms stream while it moves
// the part's value.

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "PartStream.h"

namespace {

using nlohmann::json;
using tarnek_test::circuit_header;
using tarnek_test::circuit_item;
using tarnek_test::circuit_wire;

// 5 V rail - "Wire-1" - the part from pin `in` to pin `out` - ground, with
// the ammeter that samples the wire meters.
std::string through(const std::string& type, const std::string& attributes, const std::string& in = "-lPin",
                    const std::string& out = "-rPin")
{
    const std::string part = type + "-1";
    return circuit_header() + circuit_item("Rail", "Rail-1", "Voltage=\"5\"") + circuit_item("Wire", "Wire-1")
           + circuit_item("Ammeter", "Ammeter-1") + circuit_item(type, part, attributes)
           + circuit_item("Ground", "Ground-1") + circuit_wire("Connector-1", "Rail-1-outnod", "Wire-1-lPin")
           + circuit_wire("Connector-2", "Wire-1-rPin", part + in)
           + circuit_wire("Connector-3", part + out, "Ground-1-Gnd");
}

class DialParts : public part_stream::PartStreamTest
{
};

TEST_F(DialParts, VariableResistor)
{
    start(through("VarResistor", "Value_Ohm=\"250\""));
    streams(0.02);
    update("VarResistor-1", "Value_Ohm", "123.4567");
    streams(5.0 / 123);
    update("VarResistor-1", "Value_Ohm", "5000");
    streams(5.0 / 1000);
    update("VarResistor-1", "Max_Resistance", "2000");
    update("VarResistor-1", "Value_Ohm", "5000");
    streams(5.0 / 2000);
    update("VarResistor-1", "Max_Resistance", "1500");
    streams(5.0 / 1500);
    update("VarResistor-1", "Dial_Step", "300");
    update("VarResistor-1", "Value_Ohm", "460");
    streams(5.0 / 600);

    update("VarResistor-1", "Value_Ohm", "nan", false);
    update("VarResistor-1", "Max_Resistance", "inf", false);
    update("VarResistor-1", "Value_Ohm", "abc", false);
    keeps(5.0 / 600);
    const std::string log = engine->readLog();
    EXPECT_NE(log.find("Error: VarResistor-1 Value_Ohm: \"nan\" is not a finite number"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: VarResistor-1 Max_Resistance: \"inf\" is not a finite number"), std::string::npos);
    EXPECT_NE(log.find("Error converting abc to double"), std::string::npos);
}

TEST_F(DialParts, Potentiometer)
{
    // From A to the wiper.
    start(through("Potentiometer", "Value_Ohm=\"250\"", "-PinA", "-PinM"));
    streams(0.02);
    update("Potentiometer-1", "Value_Ohm", "500");
    streams(0.01);
    update("Potentiometer-1", "Resistance", "200");
    streams(5.0 / (200 - 1e-6));

    // From end to end, the wiper unwired.
    start(through("Potentiometer", "Value_Ohm=\"250\"", "-PinA", "-PinB"));
    streams(0.005);

    // A divider: A on the rail through "Wire-1", B to ground, the wiper
    // loaded by 1 kOhm through "Wire-2".
    start(circuit_header() + circuit_item("Rail", "Rail-1", "Voltage=\"5\"") + circuit_item("Ammeter", "Ammeter-1")
          + circuit_item("Wire", "Wire-1") + circuit_item("Potentiometer", "Potentiometer-1", "Value_Ohm=\"250\"")
          + circuit_item("Wire", "Wire-2") + circuit_item("Resistor", "Resistor-1", "Resistance=\"1000\"")
          + circuit_item("Ground", "Ground-1") + circuit_item("Ground", "Ground-2")
          + circuit_wire("Connector-1", "Rail-1-outnod", "Wire-1-lPin")
          + circuit_wire("Connector-2", "Wire-1-rPin", "Potentiometer-1-PinA")
          + circuit_wire("Connector-3", "Potentiometer-1-PinB", "Ground-1-Gnd")
          + circuit_wire("Connector-4", "Potentiometer-1-PinM", "Wire-2-lPin")
          + circuit_wire("Connector-5", "Wire-2-rPin", "Resistor-1-lPin")
          + circuit_wire("Connector-6", "Resistor-1-rPin", "Ground-2-Gnd"));
    streams(7.3684e-3);
    streams(3.1579e-3, "Wire-2");
    update("Potentiometer-1", "Value_Ohm", "750");
    streams(5.2632e-3);
    streams(1.0526e-3, "Wire-2");
}

TEST_F(DialParts, Sensors)
{
    start(through("LDR", "Lux=\"10\""));
    streams(0.28312e-3);
    update("LDR-1", "Lux", "100");
    streams(2.0425e-3);
    update("LDR-1", "Lux", "0");
    streams(0);

    start(through("Thermistor", "Temp=\"100\""));
    streams(5.1341e-3);
    update("Thermistor-1", "Temp", "36.7");
    streams(5 / (10000 * std::pow(2.7182, ((298.15 - 309.75) / (309.75 * 298.15)) * 3455)));
    update("Thermistor-1", "Min_Temp", "-300");
    update("Thermistor-1", "Temp", "-280");
    // Below absolute zero the thermistor is open: 0 A, a number in every
    // frame on the way there.
    for (bool zero = false; !zero;) {
        std::optional<json> f = host->frame();
        ASSERT_TRUE(f) << engine->readLog();
        if (!f->contains("Wire-1"))
            continue;
        const std::optional<double> value = part_stream::newest(*f, "Wire-1");
        ASSERT_TRUE(value) << f->dump();
        zero = *value == 0;
    }

    start(through("RTD", "Temp=\"100\""));
    streams(36.100e-3);
    update("RTD-1", "Min_Temp", "-50");
    update("RTD-1", "Temp", "-20");
    streams(5 / 92.159898);
    update("RTD-1", "R0", "1000");
    keeps(5 / 92.159898);
    update("RTD-1", "Temp", "0");
    streams(5e-3);

    start(through("Strain", "Force_N=\"1000\""));
    streams(39.277e-3);
    update("Strain-1", "Temp", "200");
    keeps(39.277e-3);
    update("Strain-1", "Force_N", "0");
    streams(5 / 120.794673);
}

}  // namespace
