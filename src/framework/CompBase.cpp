/*
 * Keeps an item's properties in named groups plus a name map that owns every registered property,
 * and routes by-name reads and writes, XML loading and the item line through them. addPropGroup
 * copies a group in and registers its properties unless told not to. registerProperty parks a
 * property displaced under its name in m_replaced, so the destructor frees mapped properties and
 * m_replaced frees displaced ones. removePropGroup hands back the properties it unmaps, while
 * removeProperty deletes one outright. setPropsFromXml and toString walk the groups in order, so
 * group order decides which same-named property is written or read.
 */
#include "framework/CompBase.h"

#include <algorithm>
#include <unordered_set>

#include <tinyxml.h>

#include "framework/Circuit.h"
#include "properties/comProperty.h"

// m_circuit is taken from Circuit::self() once, at construction, and is never reassigned here.
CompBase::CompBase(std::string type, std::string id)
    : m_id(std::move(id)), m_type(std::move(type)), m_circuit(Circuit::self())
{
}

CompBase::~CompBase()
{
    // Only map entries are deleted here; displaced properties go with m_replaced's unique_ptrs,
    // and properties of groups added without registration are not deleted by the item.
    for (auto& entry : m_propMap)
        delete entry.second;
}

// The name is ignored: every caller gets the single pair of lists a class stored in m_enumUids and
// m_enumNames.
std::vector<std::string> CompBase::getEnumValues(const std::string&)
{
    return m_enumUids;
}

std::vector<std::string> CompBase::getEnumTexts(const std::string&)
{
    return m_enumNames;
}

bool CompBase::setPropStr(const std::string& name, const std::string& value)
{
    comProperty* property = getProperty(name);
    if (!property)
        return false;
    // The outcome of setValStr is not checked, so a text the property cannot read still yields
    // true.
    property->setValStr(value);
    return true;
}

std::string CompBase::getPropStr(const std::string& name)
{
    comProperty* property = getProperty(name);
    return property ? property->getValStr() : std::string();
}

std::string CompBase::toString()
{
    const bool hasBoard = m_circuit && m_circuit->getBoard();
    std::string line = "\n<item ";
    for (const propGroup& group : m_propGroups) {
        if (group.properties.empty())
            continue;
        // The "Board" group is written only while the circuit has a board; every other group is
        // written whenever it has properties.
        if (group.name == "Board" && !hasBoard)
            continue;
        for (comProperty* property : group.properties) {
            const std::string value = property->toString();
            // An empty value text drops the attribute entirely; for example, a Voltage of "5" adds
            // `Voltage="5" ` and an empty label adds nothing.
            if (value.empty())
                continue;
            line += property->getName() + "=\"" + value + "\" ";
        }
    }
    line += "/>\n";
    return line;
}

void CompBase::addPropGroup(const propGroup& group, bool registerProps)
{
    m_propGroups.push_back(group);
    if (!registerProps)
        return;
    for (comProperty* property : group.properties)
        registerProperty(property);
}

void CompBase::registerProperty(comProperty* property)
{
    // operator[] creates a null slot for a new name, so the first registration of a name displaces
    // nothing.
    comProperty*& slot = m_propMap[property->getName()];
    // A property replaced under its name by another one is no longer
    // reachable by name; it stays owned so it is still deleted once.
    if (slot && slot != property)
        m_replaced.emplace_back(slot);
    slot = property;
    // The owner handed over is the address of m_id, which lives as long as the item.
    property->setOwner(&m_id);
}

std::vector<std::unique_ptr<comProperty>> CompBase::removePropGroup(const std::string& name)
{
    std::vector<std::unique_ptr<comProperty>> released;
    // stable_partition moves the groups of that name to the end and keeps the others in their
    // order; that tail is walked before erase drops the group records.
    auto removed = std::stable_partition(m_propGroups.begin(), m_propGroups.end(),
                                         [&name](const propGroup& group) { return group.name != name; });
    for (auto group = removed; group != m_propGroups.end(); ++group) {
        for (comProperty* property : group->properties) {
            auto entry = m_propMap.find(property->getName());
            // Only the entry that holds this very property: a property of
            // the same name registered by another group stays reachable.
            if (entry != m_propMap.end() && entry->second == property) {
                m_propMap.erase(entry);
                // Only properties unmapped here are handed back, each at most once.
                released.emplace_back(property);
            }
        }
    }
    m_propGroups.erase(removed, m_propGroups.end());
    return released;
}

void CompBase::removeProperty(const std::string& name)
{
    for (propGroup& group : m_propGroups) {
        // The first group holding the name ends the search, so a same-named property in a later
        // group is untouched.
        auto found = std::find_if(group.properties.begin(), group.properties.end(),
                                  [&name](comProperty* property) { return property->getName() == name; });
        if (found == group.properties.end())
            continue;
        comProperty* property = *found;
        group.properties.erase(found);
        auto entry = m_propMap.find(name);
        if (entry != m_propMap.end() && entry->second == property)
            m_propMap.erase(entry);
        // Owned or not, the property goes: no group lists it any longer.
        for (auto& other : m_replaced) {
            if (other.get() == property)
                other.release();
        }
        delete property;
        return;
    }
}

bool CompBase::addProperty(const std::string& groupName, comProperty* property)
{
    for (propGroup& group : m_propGroups) {
        if (group.name != groupName)
            continue;
        group.properties.push_back(property);
        registerProperty(property);
        return true;
    }
    return false;
}

void CompBase::setPropsFromXml(const TiXmlElement* element)
{
    if (!element)
        return;
    std::unordered_map<std::string, std::string> values;
    // Collecting the attributes into a map first makes each property lookup a single find.
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        values[attribute->Name()] = attribute->Value();

    for (const propGroup& group : m_propGroups) {
        for (comProperty* property : group.properties) {
            auto value = values.find(property->getName());
            if (value == values.end())
                continue;
            property->setValStr(value->second);
            // Erasing the used value means only the first property of a name, in group order,
            // receives it; a later one of the same name keeps its value.
            values.erase(value);
        }
    }
}

int CompBase::getEnumIndex(const std::string& value) const
{
    auto found = std::find(m_enumUids.begin(), m_enumUids.end(), value);
    // With values {"a","b"}, "b" gives 1, while both "a" and an unknown "z" give 0.
    return found == m_enumUids.end() ? 0 : static_cast<int>(found - m_enumUids.begin());
}

comProperty* CompBase::getProperty(const std::string& name) const
{
    auto found = m_propMap.find(name);
    return found == m_propMap.end() ? nullptr : found->second;
}

void rename_legacy_property(std::string& name)
{
    // The table is built once; several old display names all map to "Show_Val".
    static const std::unordered_map<std::string, std::string> renames = {
        {"id", "label"},           {"Volts", "Voltage"},
        {"Show_res", "Show_Val"},  {"Show_Amp", "Show_Val"},
        {"Show_Ind", "Show_Val"},  {"Show_Cap", "Show_Val"},
        {"Show_Volt", "Show_Val"}, {"Show_volt", "Show_Val"},
        {"Duty_Square", "Duty"},   {"S_R_Inverted", "Reset_Inverted"},
    };
    auto found = renames.find(name);
    if (found != renames.end())
        name = found->second;
}
