#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/propGroup.h"

class Circuit;
class TiXmlElement;
class comProperty;

// Base of every circuit item (components and wires): id, item type, the
// properties in named groups, a map from property name to property through
// which values are set and read by name, and one pair of enum option lists.
//
// The item owns every property registered in its name map. No lock: the
// host thread serialises (attribute updates run under the Circuit's mutex).
class CompBase
{
public:
    CompBase(std::string type, std::string id);
    virtual ~CompBase();

    CompBase(const CompBase&) = delete;
    CompBase& operator=(const CompBase&) = delete;

    virtual std::vector<std::string> getEnumValues(const std::string& name);
    virtual std::vector<std::string> getEnumTexts(const std::string& name);
    // Sets a property by name; false when no property has that name. True
    // whenever the property exists, also when it could not read the text.
    virtual bool setPropStr(const std::string& name, const std::string& value);
    // The property's value text; empty for an unknown name.
    virtual std::string getPropStr(const std::string& name);
    // The item line: a line break, "<item ", name="value" and a blank for
    // every property with a non-empty value text, "/>" and a line break.
    virtual std::string toString();

    // Appends a copy of the group; with `registerProps` its properties enter
    // the name map (a later one replaces an earlier one of the same name)
    // and the item owns them.
    void addPropGroup(const propGroup& group, bool registerProps = true);
    // Removes every group of that name and takes their properties out of
    // the name map. The properties the item owned come back to the caller:
    // dropping the result deletes them, release() keeps them.
    std::vector<std::unique_ptr<comProperty>> removePropGroup(const std::string& name);
    // Deletes the first property of that name (group order, then list order)
    // and takes it out of its group and the name map.
    void removeProperty(const std::string& name);
    // Appends the property to the first group of that name and registers it.
    // False when there is no such group: the caller keeps the property.
    bool addProperty(const std::string& groupName, comProperty* property);
    // Sets the properties named by the element's attributes (first property
    // of a name only); other attributes are ignored.
    void setPropsFromXml(const TiXmlElement* element);

    // Position of the first enum value equal to the text; 0 when none.
    int getEnumIndex(const std::string& value) const;

    std::string getItemType() const { return m_type; }
    std::string getId() const { return m_id; }
    // Changes the id text only: pins, maps and links keep the old id.
    void setId(std::string id) { m_id = std::move(id); }
    // Setter of the read-only "itemtype" properties: the type never changes.
    void keepItemType(std::string) {}

    const std::vector<propGroup>& getPropGroups() const { return m_propGroups; }
    // The registered property of that name, or none.
    comProperty* getProperty(const std::string& name) const;

    // The circuit that was current when the item was built (none outside a
    // circuit). Items reach their own circuit through it, so an item of an
    // older circuit never touches a newer one.
    Circuit* getCircuit() const { return m_circuit; }

protected:
    std::vector<std::string> m_enumUids;   // enum values
    std::vector<std::string> m_enumNames;  // their display texts

private:
    // Enters the property in the name map; the item owns it from here on.
    void registerProperty(comProperty* property);

    std::string m_id;
    std::string m_type;
    std::vector<propGroup> m_propGroups;
    std::unordered_map<std::string, comProperty*> m_propMap;
    // Properties whose name a later registration took over: no longer
    // reachable by name, still deleted with the item.
    std::vector<std::unique_ptr<comProperty>> m_replaced;
    Circuit* m_circuit;
};

// Renames an old property name to its current form, in place; other names
// stay as they are.
void rename_legacy_property(std::string& name);
