/*
 * Checks the item registry's table of creatable item descriptors: the number and order of rows its
 * default fill produces, the texts of selected rows, lookup by exact display name and by exact
 * item type, and the static describe function. The parameterised suites feed case tables through
 * GetParam, and each failing case is printed by its operator<< and named through
 * tarnek_test::named_by. Every test builds its own registry, and one test follows the global
 * current_item_registry pointer as registries are created and destroyed. The other tests cover
 * addItem, a second fill, and the error line that describe writes to stderr.
 */
#include "framework/ItemRegistry.h"

#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "framework/ItemRows.h"

namespace {

// The number of creatable rows: every count below follows the table, and
// only HoldsSeventyFiveDescriptorsWithUniqueNamesAndTypes names the number.
constexpr std::size_t kRowCount = std::size(kCreatableRows);

// Scans getItems() in fill order and returns the first descriptor whose type equals the given text
// exactly, in case and in length, or nullptr when none does. The pointer comes from get(), so the
// registry keeps ownership and the pointer is only usable while that registry lives.
const ItemDescriptor* find_by_type(const ItemRegistry& registry, const std::string& type)
{
    for (const auto& item : registry.getItems()) {
        if (item->type == type)
            return item.get();
    }
    return nullptr;
}

// Construct function handed to descriptors and to describe. It builds nothing and returns nullptr,
// so tests can compare the stored function pointer without creating a component.
Component* record_nothing(std::string, std::string)
{
    return nullptr;
}

// One expected row: its place in the fill and the four texts a descriptor carries.
struct RowCase
{
    std::size_t position;  // 1-based fill position
    const char* name;
    const char* category;
    const char* icon;
    const char* type;
};

// Rows whose texts are easy to get wrong: blank and empty icons, display
// names that differ from the item type, odd spellings kept as they are.
const RowCase kRowCases[] = {
    {1, "Probe", "Meters", " ", "Probe"},
    {2, "Ammeter", "Meters", " ", "Ammeter"},
    {3, "Fixed Volt.", "Sources", "voltage.png", "Fixed Voltage"},
    {8, "Controlled Source", "Sources", "csource.png", "Csource"},
    {11, "Ground (0 V)", "Sources", "ground.png", "Ground"},
    {13, "Switch (all)", "Switches", "switch.png", "Switch"},
    {21, "Force Strain Gauge", "Resistive Sensors", "strain.png", "Strain"},
    {23, "Electrolytic Capacitor", "Reactive", "elcapacitor.png", "elCapacitor"},
    {33, "OpAmp", "Other Active", "opamp.png", "opAmp"},
    {35, "Analog Mux", "Other Active", "1to3-c.png", "MuxAnalog"},
    {39, "7 Segment", "Leds", "seven_segment.png", "Seven Segment"},
    {42, "Stepper", "Motors", "steeper.png", "Stepper"},
    {47, "DHt22/11", "Sensors", "dht22.png", "Dht22"},
    {53, "Binary Counter", "Arithmetic", "2to1.png", "Counter"},
    {57, "FlipFlop T", "Memory", "2to2.png", "FlipFlopT"},
    {60, "Latch", "Memory", "subc.png", "LatchD"},
    {63, "Decoder(4 to 10/16)", "Converters", "2to3g.png", "BcdToDec"},
    {68, "7 Seg BCD", "Other Logic", "7segbcd.png", "7-Seg BCD"},
    {69, "LM555", "Other Logic", "ic2.png", "Lm555"},
    {70, "Subcircuit", "", "", "Subcircuit"},
    {72, "Tunnel.", "Connectors", "tunnel.png", "Tunnel"},
    {74, "Package", "Other", "resistordip.png", "Package"},
    {75, "Wire", "Meters", "wire.png", "Wire"},
};

// gtest prints a failing parameter through this, for example: row 3 "Fixed Voltage".
std::ostream& operator<<(std::ostream& out, const RowCase& c)
{
    return out << "row " << c.position << " \"" << c.type << "\"";
}

class RegistryRowTest : public testing::TestWithParam<RowCase>
{
};

TEST_P(RegistryRowTest, HoldsTheRowTextsAtItsPosition)
{
    const RowCase& row = GetParam();
    ItemRegistry registry;
    // The size is asserted first, so a table of the wrong length fails here with its count instead
    // of through at(); position 75 then reads index 74, the last row.
    ASSERT_EQ(registry.getItems().size(), kRowCount);
    const ItemDescriptor& item = *registry.getItems().at(row.position - 1);
    EXPECT_EQ(item.name, row.name);
    EXPECT_EQ(item.category, row.category);
    EXPECT_EQ(item.icon, row.icon);
    EXPECT_EQ(item.type, row.type);
}

// Each instance is named from the case's type field.
INSTANTIATE_TEST_SUITE_P(Rows, RegistryRowTest, testing::ValuesIn(kRowCases), tarnek_test::named_by(&RowCase::type));

TEST(ItemRegistryTest, HoldsSeventyFiveDescriptorsWithUniqueNamesAndTypes)
{
    // Pins the table length itself, so adding or dropping a row must be matched here and in the
    // row cases.
    ASSERT_EQ(kRowCount, 75u);
    ItemRegistry registry;
    ASSERT_EQ(registry.getItems().size(), kRowCount);
    std::set<std::string> names;
    std::set<std::string> types;
    for (const auto& item : registry.getItems()) {
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->name.empty());
        EXPECT_FALSE(item->type.empty());
        // std::set::insert returns false in .second when the text is already present, which flags
        // the repeated display name or type.
        EXPECT_TRUE(names.insert(item->name).second) << "display name twice: " << item->name;
        EXPECT_TRUE(types.insert(item->type).second) << "item type twice: " << item->type;
    }
}

// One lookup case: the text passed to findByName and where it should be found.
struct NameCase
{
    const char* name;
    int position;  // 1-based; 0: not found
};

const NameCase kNameCases[] = {
    {"Probe", 1},
    {"probe", 0},   // case-sensitive
    {"Probe ", 0},  // exact length
    {"Fixed Volt.", 3},
    {"Fixed Voltage", 0},  // that is the item type of row 3
    {"", 0},
    {"OpAmp", 33},
    {"Tunnel", 0},  // the display name is "Tunnel."
    {"Tunnel.", 72},
    {"Subcircuit", 70},
    {"Wire", 75},
    {"KeyPad", 0},  // has a descriptor, but is not in the fill
    {"Relay (all)", 0},
    {"Switch Dip", 0},
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << "\"" << c.name << "\"";
}

class FindByNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(FindByNameTest, FindsExactDisplayNamesOnly)
{
    const NameCase& c = GetParam();
    ItemRegistry registry;
    // findByName matches display names, not item types, so "Fixed Voltage" (the type of row 3) is
    // expected to miss.
    const ItemDescriptor* found = registry.findByName(c.name);
    if (c.position == 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        // Compares pointers, not texts, so only the very descriptor at that position counts; for
        // example "Tunnel." gives 72 and is checked against index 71.
        EXPECT_EQ(found, registry.getItems().at(c.position - 1).get());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, FindByNameTest, testing::ValuesIn(kNameCases), tarnek_test::named_by(&NameCase::name));

TEST(ItemRegistryTest, SelectsByExactItemTypeOnly)
{
    ItemRegistry registry;
    // Asserted first because the next line dereferences the result.
    ASSERT_NE(find_by_type(registry, "opAmp"), nullptr);
    EXPECT_EQ(find_by_type(registry, "opAmp")->name, "OpAmp");
    // Misses are the display name used as a type, the types that have a descriptor but no place in
    // the fill, a lowercase spelling and the empty string.
    for (const char* type : {"OpAmp", "KeyPad", "RelaySPST", "SwitchDip", "resistor", ""}) {
        EXPECT_EQ(find_by_type(registry, type), nullptr) << type;
    }
}

TEST(ItemRegistryTest, SecondRegistryBecomesCurrentAndTheFirstKeepsItsOwnDescriptors)
{
    // Held in a unique_ptr so it can be destroyed mid-test, after the third registry exists.
    auto first = std::make_unique<ItemRegistry>();
    EXPECT_EQ(current_item_registry, first.get());
    {
        // The inner block ends this registry's life before the nullptr check below.
        ItemRegistry second;
        EXPECT_EQ(current_item_registry, &second);
        ASSERT_EQ(first->getItems().size(), second.getItems().size());
        for (std::size_t i = 0; i < second.getItems().size(); ++i) {
            // Different addresses with equal texts show that each registry fills its own
            // descriptors instead of sharing the first one's.
            EXPECT_NE(first->getItems()[i].get(), second.getItems()[i].get());
            EXPECT_EQ(first->getItems()[i]->name, second.getItems()[i]->name);
            EXPECT_EQ(first->getItems()[i]->type, second.getItems()[i]->type);
        }
    }
    // The current registry was destroyed: nothing is current any more.
    EXPECT_EQ(current_item_registry, nullptr);

    // Construction makes this the current registry; destroying the older first registry afterwards
    // must not clear it.
    ItemRegistry third;
    first.reset();  // an older registry leaves the current one alone
    EXPECT_EQ(current_item_registry, &third);
}

TEST(ItemRegistryTest, AddItemIgnoresNullAndAppendsInOrder)
{
    ItemRegistry registry;
    // A null descriptor is dropped, so the count stays at kRowCount.
    registry.addItem(nullptr);
    EXPECT_EQ(registry.getItems().size(), kRowCount);
    // Constructor arguments are in the order name, category, icon, type and construct function;
    // the new item goes to the back.
    registry.addItem(std::make_unique<ItemDescriptor>("Extra", "Cat", "x.png", "ExtraType", &record_nothing));
    ASSERT_EQ(registry.getItems().size(), kRowCount + 1);
    EXPECT_EQ(registry.getItems().back()->type, "ExtraType");
}

TEST(ItemRegistryTest, FillAgainReplacesTheContents)
{
    ItemRegistry registry;
    registry.addItem(std::make_unique<ItemDescriptor>("Extra", "Cat", "x.png", "ExtraType", &record_nothing));
    // A fill that appended would give 76 + 75 = 151 rows; exactly 75, from Probe to Wire, shows
    // that fill replaces the contents.
    registry.fill();
    ASSERT_EQ(registry.getItems().size(), kRowCount);
    EXPECT_EQ(registry.getItems().front()->type, "Probe");
    EXPECT_EQ(registry.getItems().back()->type, "Wire");
}

// Field order differs from RowCase: type comes first because describe takes it as its key.
struct DescribeCase
{
    const char* type;
    const char* name;
    const char* category;
    const char* icon;
};

// Listed rows and the classes that have a descriptor but no place in the fill.
const DescribeCase kDescribeCases[] = {
    {"Resistor", "Resistor", "Resistors", "resistor.png"},
    {"Fixed Voltage", "Fixed Volt.", "Sources", "voltage.png"},
    {"Subcircuit", "Subcircuit", "", ""},
    {"KeyPad", "KeyPad", "Switches", "keypad.png"},
    {"RelaySPST", "Relay (all)", "Switches", "relay-spst.png"},
    {"SwitchDip", "Switch Dip", "Switches", "switchdip.png"},
};

std::ostream& operator<<(std::ostream& out, const DescribeCase& c)
{
    return out << "\"" << c.type << "\"";
}

class DescribeTest : public testing::TestWithParam<DescribeCase>
{
};

TEST_P(DescribeTest, GivesTheRowTextsWithTheConstructFunction)
{
    const DescribeCase& c = GetParam();
    // describe is static and needs no registry instance; it returns the descriptor as an owning
    // pointer.
    const auto item = ItemRegistry::describe(c.type, &record_nothing);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(item->category, c.category);
    EXPECT_EQ(item->icon, c.icon);
    EXPECT_EQ(item->type, c.type);
    // The construct function is stored exactly as passed.
    EXPECT_EQ(item->construct, &record_nothing);
}

INSTANTIATE_TEST_SUITE_P(Types, DescribeTest, testing::ValuesIn(kDescribeCases),
                         tarnek_test::named_by(&DescribeCase::type));

TEST(ItemRegistryTest, DescribeRefusesATypeWithoutRow)
{
    // Near misses: a typo, a lowercase spelling, a case variant of KeyPad, and the empty string.
    for (const char* type : {"Resistr", "resistor", "Keypad", ""}) {
        // A new capture in each iteration, so each one holds only the line written by its own
        // call.
        StderrCapture errors;
        EXPECT_EQ(ItemRegistry::describe(type, &record_nothing), nullptr) << type;
        // The expected text is the whole captured output: one line, with the type in quotes and a
        // trailing newline.
        EXPECT_EQ(errors.text(), std::string("ItemRegistry: no item type \"") + type + "\" to describe\n");
    }
}

}  // namespace
