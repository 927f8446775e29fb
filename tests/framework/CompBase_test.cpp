// Item base: property groups, the name map and its ownership, the item-line
// writer, enum lists and legacy property names.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "FrameworkTestSupport.h"
#include "framework/CompBase.h"
#include "properties/propertyAdapters.h"

namespace {

// A bare item whose values live in plain fields, with a counter of the
// properties it has seen destroyed.
class Item : public CompBase
{
public:
    // Item type "Thing" with id "Thing-1". It has no property groups until a test adds them.
    Item() : CompBase("Thing", "Thing-1") {}

    std::string getText() const { return text; }
    void setText(std::string value) { text = std::move(value); }
    double getValue() const { return value; }
    void setValue(double v) { value = v; }

    // The new property reads and writes this item's `text` field. The caller owns it until it is
    // placed in a registered group.
    comProperty* textProp(const std::string& name)
    {
        return new stringProp<Item>(name, "", "", this, &Item::getText, &Item::setText, 0, "string");
    }
    comProperty* valueProp(const std::string& name)
    {
        return new doubleProp<Item>(name, "", "", this, &Item::getValue, &Item::setValue, 0, "double");
    }
    void setEnums(std::vector<std::string> values) { m_enumUids = std::move(values); }

    std::string text;
    double value = 0;
};

// A property that counts its destructions.
class CountedProp : public comProperty
{
public:
    // Each destruction increments `*deaths`, so the counter must outlive every property made with
    // it.
    CountedProp(const std::string& name, int* deaths) : comProperty(name, "", "", "string", 0), m_deaths(deaths) {}
    ~CountedProp() override { ++*m_deaths; }
    // Always writes "v", so item lines show where each property landed.
    std::string toString() override { return "v"; }

private:
    int* m_deaths;
};

using ItemLineTest = CircuitTest;

TEST(CompBaseTest, ItemWithoutWrittenPropertiesGivesAnEmptyItemLine)
{
    Item item;
    EXPECT_EQ(item.toString(), "\n<item />\n");
    // A string property holding empty text is left out of the item line.
    item.addPropGroup({"Main", {item.textProp("Name")}, 0});  // empty text: not written
    EXPECT_EQ(item.toString(), "\n<item />\n");
}

TEST_F(ItemLineTest, ComponentWithBasePropertiesWritesTypeIdAndMainComp)
{
    RecordingComponent comp("Resistor", "Resistor-7");
    // A component's base properties give itemtype, CircId and mainComp, in that order.
    EXPECT_EQ(comp.toString(), "\n<item itemtype=\"Resistor\" CircId=\"Resistor-7\" mainComp=\"false\" />\n");
}

TEST_F(ItemLineTest, GroupOrderThenDeclarationOrderAndTextsEscaped)
{
    Item item;
    item.text = "a\"b<c>=";
    item.value = 4.7;
    item.addPropGroup({"First", {item.valueProp("Value")}, 0});
    item.addPropGroup({"Second", {item.textProp("Name")}, 0});
    // Groups are written in the order added and properties in declaration order. Quote, angle
    // brackets and equals sign become hexadecimal character references.
    EXPECT_EQ(item.toString(), "\n<item Value=\"4.7\" Name=\"a&#x22;b&#x3C;c&#x3E;&#x3D;\" />\n");
}

TEST_F(ItemLineTest, BoardGroupIsWrittenOnlyWhileTheCircuitHasABoard)
{
    Item item;
    item.text = "x";
    // "Board" is written only while the circuit has a board. "board" is always written, because
    // group names are compared with case.
    item.addPropGroup({"Board", {item.textProp("A")}, 0});
    item.addPropGroup({"board", {item.textProp("B")}, 0});
    EXPECT_EQ(item.toString(), "\n<item B=\"x\" />\n");

    RecordingComponent board("Subcircuit", "Board-1");
    circuit->setBoard(&board);
    EXPECT_EQ(item.toString(), "\n<item A=\"x\" B=\"x\" />\n");
    // The board is a local, so it is cleared before it goes away and other tests never see it.
    circuit->setBoard(nullptr);
}

TEST(CompBaseTest, SetPropStrReachesRegisteredPropertiesOnly)
{
    Item item;
    item.addPropGroup({"Main", {item.valueProp("Value")}, 0});
    comProperty* unregistered = item.textProp("Name");
    // Passing false lists the group without entering its property in the name map. The item
    // neither reaches it by name nor owns it, hence the delete below.
    item.addPropGroup({"Loose", {unregistered}, 0}, false);

    // "2 k" is stored as 2000, while getPropStr gives the text back as it was set.
    EXPECT_TRUE(item.setPropStr("Value", "2 k"));
    EXPECT_DOUBLE_EQ(item.value, 2000);
    EXPECT_EQ(item.getPropStr("Value"), "2 k");

    EXPECT_FALSE(item.setPropStr("Name", "x"));
    EXPECT_EQ(item.text, "");
    EXPECT_FALSE(item.setPropStr("value", "1"));  // names are case-sensitive
    EXPECT_EQ(item.getPropStr("Nothing"), "");

    StderrCapture err;
    // An unparsable value still returns true because the property exists. The stderr capture keeps
    // the resulting message out of the test output.
    EXPECT_TRUE(item.setPropStr("Value", "abc"));  // the property exists
    delete unregistered;                           // never owned by the item
}

TEST_F(ItemLineTest, ItemTypeCannotBeChangedButTheIdCan)
{
    RecordingComponent comp("Resistor", "Resistor-1");
    // The call succeeds, but the item type stays as constructed.
    EXPECT_TRUE(comp.setPropStr("itemtype", "Capacitor"));
    EXPECT_EQ(comp.getItemType(), "Resistor");
    EXPECT_TRUE(comp.setPropStr("CircId", "Resistor-9"));
    EXPECT_EQ(comp.getId(), "Resistor-9");
    EXPECT_EQ(comp.getPropStr("CircId"), "Resistor-9");
    EXPECT_NE(comp.toString().find("CircId=\"Resistor-9\""), std::string::npos);
}

TEST(CompBaseTest, TwoGroupsWithOneNameReachTheLaterAndWriteBoth)
{
    int deaths = 0;
    {
        Item item;
        auto* first = new CountedProp("Same", &deaths);
        auto* second = new CountedProp("Same", &deaths);
        item.addPropGroup({"A", {first}, 0});
        item.addPropGroup({"B", {second}, 0});
        // The name map points to the later property, yet both are written and both are destroyed
        // with the item, giving 2.
        EXPECT_EQ(item.getProperty("Same"), second);
        EXPECT_EQ(item.toString(), "\n<item Same=\"v\" Same=\"v\" />\n");
    }
    EXPECT_EQ(deaths, 2);  // the replaced one is not lost
}

TEST(CompBaseTest, RemovePropGroupRemovesEveryGroupOfTheNameAndHandsThePropertiesBack)
{
    int deaths = 0;
    Item item;
    auto* a = new CountedProp("A", &deaths);
    auto* b = new CountedProp("B", &deaths);
    auto* c = new CountedProp("C", &deaths);
    item.addPropGroup({"Main", {a}, 0});
    item.addPropGroup({"Other", {c}, 0});
    item.addPropGroup({"Main", {b}, 0});

    // Both "Main" groups go. Their properties come back owned by `released`, so they die only when
    // it is cleared.
    auto released = item.removePropGroup("Main");
    ASSERT_EQ(item.getPropGroups().size(), 1u);
    EXPECT_EQ(item.getPropGroups()[0].name, "Other");
    EXPECT_EQ(item.getProperty("A"), nullptr);
    EXPECT_EQ(item.getProperty("B"), nullptr);
    EXPECT_EQ(item.getProperty("C"), c);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(deaths, 0);
    released.clear();
    EXPECT_EQ(deaths, 2);
}

TEST(CompBaseTest, RemovePropertyDeletesOnlyTheFirstMatch)
{
    int deaths = 0;
    Item item;
    auto* first = new CountedProp("X", &deaths);
    auto* other = new CountedProp("Y", &deaths);
    item.addPropGroup({"A", {other, first}, 0});
    // Only the first property named "X" is deleted and the group shrinks to one; an unknown name
    // changes nothing.
    item.removeProperty("X");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(item.getProperty("X"), nullptr);
    ASSERT_EQ(item.getPropGroups()[0].properties.size(), 1u);
    item.removeProperty("Nothing");
    EXPECT_EQ(deaths, 1);
}

TEST(CompBaseTest, AddPropertyNeedsAnExistingGroup)
{
    int deaths = 0;
    Item item;
    item.addPropGroup({"Main", {}, 0});
    auto* taken = new CountedProp("T", &deaths);
    // On success the group takes ownership. On refusal the property stays with the unique_ptr,
    // which frees it.
    EXPECT_TRUE(item.addProperty("Main", taken));
    EXPECT_EQ(item.getProperty("T"), taken);
    auto refused = std::make_unique<CountedProp>("R", &deaths);
    EXPECT_FALSE(item.addProperty("Missing", refused.get()));
    EXPECT_EQ(item.getProperty("R"), nullptr);
}

TEST(CompBaseTest, EnumIndexIsZeroForTheFirstAndForAnUnknownValue)
{
    Item item;
    item.setEnums({"red", "green", "blue"});
    // Lookup is exact and case-sensitive. Anything unlisted, including empty text, gives index 0,
    // the same as the first value.
    const std::vector<std::pair<std::string, int>> cases = {
        {"red", 0}, {"green", 1}, {"blue", 2}, {"Blue", 0}, {"", 0}};
    for (const auto& [value, index] : cases)
        EXPECT_EQ(item.getEnumIndex(value), index) << value;
    // The argument is ignored; the whole stored list comes back.
    EXPECT_EQ(item.getEnumValues("ignored"), (std::vector<std::string>{"red", "green", "blue"}));
}

TEST(CompBaseTest, PropertiesFromXmlGoToTheFirstPropertyOfAName)
{
    Item item;
    Item other;
    item.addPropGroup({"A", {item.valueProp("Value"), item.textProp("Name")}, 0});
    // A later "Name" (writing into `other`) takes the name map over.
    item.addPropGroup({"B", {other.textProp("Name")}, 0});
    TiXmlElement element("item");
    element.SetAttribute("Value", "3");
    element.SetAttribute("Name", "n");
    element.SetAttribute("Unknown", "u");
    // Each attribute goes to the first property of its name in group order. So "Name" writes into
    // `item` even though the name map points at `other`'s property, and "Unknown" is ignored.
    item.setPropsFromXml(&element);
    EXPECT_DOUBLE_EQ(item.value, 3);
    EXPECT_EQ(item.text, "n");
    EXPECT_EQ(other.text, "");
    item.setPropsFromXml(nullptr);  // nothing to read: nothing changes
    EXPECT_EQ(item.text, "n");
}

TEST(CompBaseTest, LegacyPropertyNames)
{
    // Only the listed spellings, matched with case, are renamed; other names, including empty,
    // pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"id", "label"},
        {"Volts", "Voltage"},
        {"Show_res", "Show_Val"},
        {"Show_Amp", "Show_Val"},
        {"Show_Ind", "Show_Val"},
        {"Show_Cap", "Show_Val"},
        {"Show_Volt", "Show_Val"},
        {"Show_volt", "Show_Val"},
        {"Duty_Square", "Duty"},
        {"S_R_Inverted", "Reset_Inverted"},
        {"ID", "ID"},
        {"volts", "volts"},
        {"Voltage", "Voltage"},
        {"", ""},
    };
    for (const auto& [old, renamed] : cases) {
        std::string name = old;
        rename_legacy_property(name);
        EXPECT_EQ(name, renamed) << old;
    }
}

}  // namespace
