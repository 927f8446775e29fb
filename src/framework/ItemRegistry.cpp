#include "framework/ItemRegistry.h"

#include <iostream>
#include <iterator>
#include <utility>

#include "framework/ItemClasses.h"

ItemRegistry* current_item_registry = nullptr;

namespace {

struct ItemRow
{
    const char* name;
    const char* category;
    const char* icon;
    const char* type;
};

// Every creatable item type, in fill order: display name, category, icon,
// item type.
constexpr ItemRow kCreatableRows[] = {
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
constexpr ItemRow kUnlistedRows[] = {
    {"KeyPad", "Switches", "keypad.png", "KeyPad"},
    {"Relay (all)", "Switches", "relay-spst.png", "RelaySPST"},
    {"Switch Dip", "Switches", "switchdip.png", "SwitchDip"},
};

const ItemRow* find_row(const std::string& type)
{
    for (const auto& row : kCreatableRows) {
        if (type == row.type)
            return &row;
    }
    for (const auto& row : kUnlistedRows) {
        if (type == row.type)
            return &row;
    }
    return nullptr;
}

std::unique_ptr<ItemDescriptor> make_descriptor(const ItemRow& row, ConstructFn construct)
{
    return std::make_unique<ItemDescriptor>(row.name, row.category, row.icon, row.type, construct);
}

}  // namespace

ItemRegistry::ItemRegistry()
{
    fill();
    current_item_registry = this;
}

ItemRegistry::~ItemRegistry()
{
    if (current_item_registry == this)
        current_item_registry = nullptr;
}

void ItemRegistry::fill()
{
    m_items.clear();
    m_items.reserve(std::size(kCreatableRows));
    for (const auto& row : kCreatableRows) {
        std::unique_ptr<ItemDescriptor> item;
        if (const LibraryItemFn libraryItem = registered_library_item(row.type)) {
            item = libraryItem();
            if (!item || item->type != row.type) {
                // A class that describes another type than it registered
                // would break the one-descriptor-per-row order.
                std::cerr << "ItemRegistry: the class registered for item type \"" << row.type
                          << "\" does not describe it; it cannot be created" << std::endl;
                item.reset();
            }
        }
        addItem(item ? std::move(item) : make_descriptor(row, nullptr));
    }
}

void ItemRegistry::addItem(std::unique_ptr<ItemDescriptor> item)
{
    if (item)
        m_items.push_back(std::move(item));
}

const ItemDescriptor* ItemRegistry::findByName(const std::string& name) const
{
    for (const auto& item : m_items) {
        if (item->name == name)
            return item.get();
    }
    return nullptr;
}

std::unique_ptr<ItemDescriptor> ItemRegistry::describe(const std::string& type, ConstructFn construct)
{
    const ItemRow* row = find_row(type);
    if (!row) {
        std::cerr << "ItemRegistry: no item type \"" << type << "\" to describe" << std::endl;
        return nullptr;
    }
    return make_descriptor(*row, construct);
}
