#pragma once

#include <string>
#include <utility>
#include <vector>

// Attribute values of one item line, in the order first met; a later value
// for a key replaces the earlier one.
class ItemAttributes
{
public:
    void set(const std::string& key, const std::string& value);
    const std::string* find(const std::string& key) const;
    // The value, empty when the key is absent.
    std::string get(const std::string& key) const;
    void erase(const std::string& key);
    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// One "<item" line of a circuit text or of a subcircuit file, read by the
// rules both share. The line is cut at every double quote; a piece longer
// than one character that ends in "=" names a key (one leading blank
// dropped, "<item itemtype" read as "itemtype"); a piece that ends in ">"
// or a carriage return is the line's tail; any other piece, the empty one
// included, is a value for the last key named.
struct ItemLineText
{
    std::string type;           // "itemtype"
    std::string id;             // "uid", "CircId" or "objectName", the last given
    std::string label;          // "label" or "id", the last given
    ItemAttributes properties;  // every other key
};

ItemLineText read_item_line(const std::string& line);

class CompBase;

// Sets the item's properties, in the order of its groups and of the
// properties in each, from the values under their names; a value used
// leaves the attributes, so only the first property of a name receives it
// and what is left over matched no property.
void set_props_in_group_order(CompBase& item, ItemAttributes& values);

// Cuts at every double quote, keeping empty pieces.
std::vector<std::string> split_at_quotes(const std::string& line);
