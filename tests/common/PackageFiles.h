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

}  // namespace package_files
