#pragma once

#include <cstddef>
#include <iterator>

// The rows of the item registry: every item type a circuit text may create,
// in fill order, and the few classes that have a descriptor but no row.
// Kept in a header so that a component's registration block can check its
// item type at compile time (ItemClasses.h).

struct ItemRow
{
    const char* name;
    const char* category;
    const char* icon;
    const char* type;
};

// Every creatable item type, in fill order: display name, category, icon,
// item type.
inline constexpr ItemRow kCreatableRows[] = {
    {"Probe", "Meters", " ", "Probe"},
    {"Ammeter", "Meters", " ", "Ammeter"},
    {"Fixed Volt.", "Sources", "voltage.png", "Fixed Voltage"},
    {"Clock", "Sources", "clock.png", "Clock"},
    {"Wave Gen.", "Sources", "wavegen.png", "WaveGen"},
    {"Voltage Source", "Sources", "voltsource.png", "Voltage Source"},
    {"Current Source", "Sources", "cursource.png", "Current Source"},
    {"Controlled Source", "Sources", "csource.png", "Csource"},
    {"Battery", "Sources", "battery.png", "Battery"},
    {"Rail", "Sources", "rail.png", "Rail"},
    {"Ground (0 V)", "Sources", "ground.png", "Ground"},
    {"Push", "Switches", "push.png", "Push"},
    {"Switch (all)", "Switches", "switch.png", "Switch"},
    {"Resistor", "Resistors", "resistor.png", "Resistor"},
    {"ResistorDip", "Resistors", "resistordip.png", "ResistorDip"},
    {"Potentiometer", "Resistors", "potentiometer.png", "Potentiometer"},
    {"Variable Resistor", "Resistors", "varresistor.png", "VarResistor"},
    {"LDR", "Resistive Sensors", "ldr.png", "LDR"},
    {"Thermistor", "Resistive Sensors", "thermistor.png", "Thermistor"},
    {"RTD", "Resistive Sensors", "rtd.png", "RTD"},
    {"Force Strain Gauge", "Resistive Sensors", "strain.png", "Strain"},
    {"Capacitor", "Reactive", "capacitor.png", "Capacitor"},
    {"Electrolytic Capacitor", "Reactive", "elcapacitor.png", "elCapacitor"},
    {"Inductor", "Reactive", "inductor.png", "Inductor"},
    {"Transformer", "Reactive", "transformer.png", "Transformer"},
    {"Diode", "Rectifiers", "diode.png", "Diode"},
    {"Zener Diode", "Rectifiers", "zener.png", "Zener"},
    {"SCR", "Rectifiers", "scr.png", "SCR"},
    {"Diac", "Rectifiers", "diac.png", "Diac"},
    {"Triac", "Rectifiers", "triac.png", "Triac"},
    {"Mosfet", "Transistors", "mosfet.png", "Mosfet"},
    {"BJT", "Transistors", "bjt.png", "BJT"},
    {"OpAmp", "Other Active", "opamp.png", "opAmp"},
    {"Volt. Regulator", "Other Active", "voltreg.png", "VoltReg"},
    {"Analog Mux", "Other Active", "1to3-c.png", "MuxAnalog"},
    {"Led", "Leds", "led.png", "Led"},
    {"Led Rgb", "Leds", "ledrgb.png", "LedRgb"},
    {"Led Bar", "Leds", "ledbar.png", "LedBar"},
    {"7 Segment", "Leds", "seven_segment.png", "Seven Segment"},
    {"LedMatrix", "Leds", "ledmatrix.png", "LedMatrix"},
    {"Dc Motor", "Motors", "dcmotor.png", "DcMotor"},
    {"Stepper", "Motors", "steeper.png", "Stepper"},
    {"Servo Motor", "Motors", "servo.png", "Servo"},
    {"Audio Out", "Other Outputs", "audio_out.png", "AudioOut"},
    {"Incandescent lamp", "Other Outputs", "lamp.png", "Lamp"},
    {"HC-SR04", "Sensors", "sr04_ico.png", "SR04"},
    {"DHt22/11", "Sensors", "dht22.png", "Dht22"},
    {"DS18B20", "Sensors", "ic_comp.png", "DS18B20"},
    {"Buffer", "Gates", "buffer.png", "Buffer"},
    {"And Gate", "Gates", "andgate.png", "And Gate"},
    {"Or Gate", "Gates", "orgate.png", "Or Gate"},
    {"Xor Gate", "Gates", "xorgate.png", "Xor Gate"},
    {"Binary Counter", "Arithmetic", "2to1.png", "Counter"},
    {"Full Adder", "Arithmetic", "2to2.png", "FullAdder"},
    {"Shift Register", "Arithmetic", "1to3.png", "ShiftReg"},
    {"FlipFlopD", "Memory", "2to2.png", "FlipFlopD"},
    {"FlipFlop T", "Memory", "2to2.png", "FlipFlopT"},
    {"FlipFlop RS", "Memory", "2to2.png", "FlipFlopRS"},
    {"FlipFlop JK", "Memory", "3to2.png", "FlipFlopJK"},
    {"Latch", "Memory", "subc.png", "LatchD"},
    {"Mux", "Converters", "mux.png", "Mux"},
    {"Demux", "Converters", "demux.png", "Demux"},
    {"Decoder(4 to 10/16)", "Converters", "2to3g.png", "BcdToDec"},
    {"Encoder(10/16 to 4)", "Converters", "3to2g.png", "DecToBcd"},
    {"Bcd To 7S.", "Converters", "2to3g.png", "BcdTo7S"},
    {"ADC", "Other Logic", "1to3.png", "ADC"},
    {"DAC", "Other Logic", "3to1.png", "DAC"},
    {"7 Seg BCD", "Other Logic", "7segbcd.png", "7-Seg BCD"},
    {"LM555", "Other Logic", "ic2.png", "Lm555"},
    {"Subcircuit", "", "", "Subcircuit"},
    {"Bus", "Connectors", "bus.png", "Bus"},
    {"Tunnel.", "Connectors", "tunnel.png", "Tunnel"},
    {"Socket", "Connectors", "socket.png", "Socket"},
    {"Package", "Other", "resistordip.png", "Package"},
    {"Wire", "Meters", "wire.png", "Wire"},
};

// Classes that have a descriptor but are not listed for creation: circuit
// texts cannot create these item types.
inline constexpr ItemRow kUnlistedRows[] = {
    {"KeyPad", "Switches", "keypad.png", "KeyPad"},
    {"Relay (all)", "Switches", "relay-spst.png", "RelaySPST"},
    {"Switch Dip", "Switches", "switchdip.png", "SwitchDip"},
};

namespace item_rows {

constexpr bool same_text(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

template <std::size_t N>
constexpr bool has_type(const ItemRow (&rows)[N], const char* type)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (same_text(rows[i].type, type))
            return true;
    }
    return false;
}

}  // namespace item_rows

// True when `type` is the item type of a creatable row.
constexpr bool is_listed_item_type(const char* type)
{
    return item_rows::has_type(kCreatableRows, type);
}

// True when `type` is the item type of a class described without a row.
constexpr bool is_unlisted_item_type(const char* type)
{
    return item_rows::has_type(kUnlistedRows, type);
}
