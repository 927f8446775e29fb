#pragma once

// Package, subcircuit and component-set files as the tests write them:
// text builders for their formats and a writer that makes the folders on
// the way.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace package_files {

// Writes the text, making the folders on the way; the path.
inline std::filesystem::path write_file(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One "pin" element of a package file.
inline std::string pin(const std::string& id, const std::string& type = "", const std::string& label = "")
{
    return "  <pin id=\"" + id + "\" type=\"" + type + "\" label=\"" + label
           + "\" xpos=\"0\" ypos=\"8\" angle=\"180\" length=\"8\" space=\"0\" />\n";
}

// A package file: the root's attributes as written, then its children.
inline std::string package(const std::string& rootAttributes, const std::string& pins = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packageB " + rootAttributes + ">\n" + pins + "</packageB>\n";
}

// A component-set file of the item sets given as XML.
inline std::string set_file(const std::string& itemSets)
{
    return "<itemlib>\n" + itemSets + "</itemlib>\n";
}

// An item set in `folder` listing the names.
inline std::string item_set(const std::string& folder, std::initializer_list<const char*> names)
{
    std::string text = "  <itemset category=\"Test\" folder=\"" + folder + "\">\n";
    for (const char* name : names)
        text += "    <item name=\"" + std::string(name) + "\" />\n";
    return text + "  </itemset>\n";
}

// One item line of a subcircuit file ("uid" names the item).
inline std::string file_item(const std::string& type, const std::string& uid, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" uid=\"" + uid + "\" " + attributes + "/>\n";
}

// A wire of a subcircuit file between two inner pins ("<uid>-<pin>").
inline std::string file_wire(const std::string& uid, const std::string& from, const std::string& to)
{
    return file_item("Connector", uid, "startpinid=\"" + from + "\" endpinid=\"" + to + "\" enodeid=\"-1\" ");
}

// The header line and item lines of a subcircuit file.
inline std::string subcircuit_file(const std::string& items)
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" NLsteps=\"100000\" >\n" + items;
}

// <folder>/<name>/<name>.package (or only "_LS.package") and .sim1.
inline void write_subcircuit(const std::filesystem::path& folder, const std::string& name,
                             const std::string& packageText, const std::string& circuitText,
                             bool logicSymbolOnly = false)
{
    const std::filesystem::path base = folder / name / name;
    write_file(base.string() + (logicSymbolOnly ? "_LS.package" : ".package"), packageText);
    write_file(base.string() + ".sim1", circuitText);
}

// A divider: package pins "IN", "OUT", "GND" (and an unconnected "NC");
// inside, 1 kOhm from IN to OUT ("R1") and 1 kOhm from OUT to GND (the
// main component "R2"), each pin reached through a tunnel named like it, the
// three ends at OUT joined by the junction "J".
inline std::string divider_package(const std::string& type = "")
{
    return package("name=\"Divider\" width=\"4\" height=\"4\"" + (type.empty() ? "" : " type=\"" + type + "\""),
                   pin("IN", "", "In") + pin("OUT", "", "Out") + pin("GND", "", "Gnd") + pin("NC", "nc", ""));
}

inline std::string divider_items()
{
    return file_item("Tunnel", "1", "Name=\"IN\" ") + file_item("Tunnel", "2", "Name=\"OUT\" ")
           + file_item("Tunnel", "3", "Name=\"GND\" ") + file_item("Resistor", "R1", "Resistance=\"1000\" ")
           + file_item("Resistor", "R2", "Resistance=\"1000\" mainComp=\"true\" ") + file_item("Node", "J")
           + file_wire("C1", "1-pin", "R1-lPin") + file_wire("C2", "R1-rPin", "J-0") + file_wire("C3", "J-1", "2-pin")
           + file_wire("C4", "J-2", "R2-lPin") + file_wire("C5", "R2-rPin", "3-pin");
}

// A tree of subcircuits that fans out, in the folder "fan" of the data
// folder: "F1" holds `fanOut` subcircuits "F2", each of them `fanOut` "F3",
// and so on to "F<levels>", each a resistor: fanOut^(levels - 1) leaves.
// Their packages have no pins. The item set that lists them, for a set file.
inline std::string write_fan_out_tree(const std::filesystem::path& data, int levels, int fanOut)
{
    std::string names = "  <itemset category=\"Test\" folder=\"fan\">\n";
    for (int level = 1; level <= levels; ++level) {
        const std::string name = "F" + std::to_string(level);
        names += "    <item name=\"" + name + "\" />\n";
        std::string items;
        for (int i = 1; i <= fanOut && level < levels; ++i)
            items += file_item("Subcircuit", "x-F" + std::to_string(level + 1) + "-" + std::to_string(i));
        if (level == levels)
            items = file_item("Resistor", "R");
        write_subcircuit(data / "fan", name, package(""), subcircuit_file(items));
    }
    return names + "  </itemset>\n";
}

// Board "Brd": its pin P joined inside to its tunnel SDA. Shield "Shd" and
// module "Mod": 1 kOhm from their SDA to ground, and an SCL of nothing;
// the module has a pin M of its own. "Lgc": a logic subcircuit of nothing.
inline void write_board_kinds(const std::filesystem::path& folder)
{
    write_subcircuit(folder, "Brd", package("type=\"Board\"", pin("P")),
                     subcircuit_file(file_item("Tunnel", "1", "Name=\"P\" ") + file_item("Tunnel", "2", "Name=\"SDA\" ")
                                     + file_wire("C1", "1-pin", "2-pin")));
    const std::string addOn = file_item("Tunnel", "1", "Name=\"SDA\" ") + file_item("Tunnel", "2", "Name=\"SCL\" ")
                              + file_item("Resistor", "R", "Resistance=\"1000\" ") + file_item("Ground", "G")
                              + file_wire("C1", "1-pin", "R-lPin") + file_wire("C2", "R-rPin", "G-Gnd");
    write_subcircuit(folder, "Shd", package("type=\"subcShield\""), subcircuit_file(addOn));
    write_subcircuit(folder, "Mod", package("type=\"Module\"", pin("M")),
                     subcircuit_file(addOn + file_item("Tunnel", "3", "Name=\"M\" ")));
    write_subcircuit(folder, "Lgc", package("type=\"Logic\""), subcircuit_file(""));
}

}  // namespace package_files
