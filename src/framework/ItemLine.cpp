/*
 * Reads one item line and applies its values to a component. split_at_quotes cuts the line into
 * pieces. read_item_line sorts those pieces into type, id, label and an ordered attribute list.
 * set_props_in_group_order then uses up those attributes one property at a time, and whatever is
 * left goes back to the caller.
 */
#include "framework/ItemLine.h"

#include "framework/CompBase.h"
#include "properties/comProperty.h"

void ItemAttributes::set(const std::string& key, const std::string& value)
{
    // A repeated key keeps the position where it was first met and only takes the new value.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

const std::string* ItemAttributes::find(const std::string& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

std::string ItemAttributes::get(const std::string& key) const
{
    const std::string* value = find(key);
    return value ? *value : std::string();
}

void ItemAttributes::erase(const std::string& key)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->first == key) {
            m_entries.erase(entry);
            return;
        }
    }
}

std::vector<std::string> split_at_quotes(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true) {
        // A line with k quotes gives k+1 pieces, and the text between two adjacent quotes is an
        // empty piece.
        const std::size_t quote = line.find('"', start);
        if (quote == std::string::npos) {
            tokens.push_back(line.substr(start));
            return tokens;
        }
        tokens.push_back(line.substr(start, quote - start));
        start = quote + 1;
    }
}

ItemLineText read_item_line(const std::string& line)
{
    ItemLineText item;
    std::string key;
    // Example: <item itemtype="Led" uid="Led-1" /> gives "<item itemtype=", "Led", " uid=",
    // "Led-1", " />". That is the key itemtype, type "Led", the key uid, id "Led-1", and a tail
    // that is skipped.
    for (const std::string& token : split_at_quotes(line)) {
        // The size test keeps a piece that is just "=" as a value rather than an empty key.
        if (token.size() > 1 && token.back() == '=') {
            key = token.substr(0, token.size() - 1);
            // Only one leading blank is dropped: " uid=" becomes "uid".
            if (key.compare(0, 1, " ") == 0)
                key.erase(0, 1);
            if (key == "<item itemtype")
                key = "itemtype";
            continue;
        }
        // Tail pieces such as " />" or a trailing "\r" carry no value and do not reset the current
        // key.
        if (!token.empty() && (token.back() == '>' || token.back() == '\r'))
            continue;
        if (key == "itemtype")
            item.type = token;
        else if (key == "uid" || key == "CircId" || key == "objectName")
            item.id = token;
        else if (key == "label" || key == "id")
            item.label = token;
        else
            item.properties.set(key, token);
    }
    return item;
}

void set_props_in_group_order(CompBase& item, ItemAttributes& values)
{
    // A copy: a setter may change the item's groups.
    const std::vector<propGroup> groups = item.getPropGroups();
    for (const propGroup& group : groups) {
        for (comProperty* property : group.properties) {
            const std::string name = property->getName();
            const std::string* value = values.find(name);
            if (!value)
                continue;
            property->setValStr(*value);
            values.erase(name);
        }
    }
}
