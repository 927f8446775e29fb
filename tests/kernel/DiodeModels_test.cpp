// The device-model tables and the loader of the device-model file: built-in
// entries, item sets by type, defaults for missing attributes, refused
// items, files nested too deep, and the model file shipped with the engine.

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "SemiDoubles.h"
#include "common/NestedXml.h"
#include "common/TestNames.h"
#include "kernel/DiodeModel.h"
#include "kernel/eDiode.h"

namespace fs = std::filesystem;

namespace {

using Table = DiodeModels::Table;

// A fresh folder per test for the file named "data". The fixture writes the
// built-in entries back when it ends, so an entry a test file replaced does
// not leak into other tests (names a file adds are unique per test).
class ModelFileTest : public ::testing::Test
{
protected:
    ModelFileTest()
    {
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path()
                 / ("semis-models-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
    }
    ~ModelFileTest() override
    {
        {
            StderrCapture quiet;
            DiodeModels::load((folder / "none").string());
        }
        std::error_code error;
        fs::remove_all(folder, error);
    }

    void write(const std::string& text) { std::ofstream(folder / "data") << text; }

    // Loads the folder and returns what went to standard error.
    std::string load()
    {
        StderrCapture errors;
        DiodeModels::load(folder.string());
        return errors.text();
    }

    static DiodeModel entry(Table table, const std::string& name)
    {
        DiodeModel model;
        EXPECT_TRUE(DiodeModels::find(table, name, model)) << name;
        return model;
    }
    static bool has(Table table, const std::string& name)
    {
        DiodeModel model;
        return DiodeModels::find(table, name, model);
    }

    fs::path folder;
};

void expectModel(const DiodeModel& m, double satCurr_nA, double emCoef, double brkDown, double resist)
{
    EXPECT_DOUBLE_EQ(m.satCurr_nA, satCurr_nA);
    EXPECT_DOUBLE_EQ(m.emCoef, emCoef);
    EXPECT_DOUBLE_EQ(m.brkDown, brkDown);
    EXPECT_DOUBLE_EQ(m.resist, resist);
}

TEST_F(ModelFileTest, WithoutAReadableFileOnlyTheBuiltInEntriesExist)
{
    const std::string path = (folder / "data").string();
    // No file, a folder of that name, and a file that is no XML.
    EXPECT_EQ(load(), "Failed to load file: " + path + "\n");
    fs::create_directory(folder / "data");
    EXPECT_EQ(load(), "Failed to load file: " + path + "\n");
    fs::remove(folder / "data");
    write("<itemset type=\"diode\"><item name=\"x\"");
    EXPECT_EQ(load(), "Failed to load file: " + path + "\n");

    for (Table table : {Table::Diode, Table::Zener, Table::Led})
        expectModel(entry(table, "Custom"), 0, 0, 0, 0);
    expectModel(entry(Table::Diode, "Diode Default"), 171.4352819281, 2.0, 0, 0.05);
    expectModel(entry(Table::Zener, "Zener Default"), 171.4352819281, 2.0, 5.6, 0.05);
    expectModel(entry(Table::Led, "RGY Default"), 0.0932, 3.73, 0, 0.042);
    EXPECT_FALSE(has(Table::Zener, "Diode Default"));
}

class NestedModelFileTest : public ModelFileTest, public ::testing::WithParamInterface<nested_xml::Depth>
{
};

// Elements inside an item nest the file to the depth of the case.
TEST_P(NestedModelFileTest, IsReadToTheLimitAndRefusedBeyondIt)
{
    const nested_xml::Depth& depth = GetParam();
    const std::string name = std::string("nested-") + depth.label;
    write("<models><itemset type=\"diode\"><item name=\"" + name
          + "\" satCurr_nA=\"1\" emCoef=\"1.5\" brkDown=\"0\" resist=\"1\">" + nested_xml::nested("x", depth.levels - 3)
          + "</item></itemset></models>");
    EXPECT_EQ(load(), depth.read ? "" : "Failed to load file: " + (folder / "data").string() + "\n");
    EXPECT_EQ(has(Table::Diode, name), depth.read);
    EXPECT_TRUE(has(Table::Diode, "Diode Default"));
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedModelFileTest, ::testing::ValuesIn(nested_xml::kDepths), nested_xml::depth_name);

struct ItemSetCase
{
    const char* name;
    const char* typeAttribute;  // the whole attribute text, or empty for none
    bool inDiode, inZener, inLed;
};

void PrintTo(const ItemSetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemSetTypeTest : public ModelFileTest, public ::testing::WithParamInterface<ItemSetCase>
{
};

// The item set's type, folded to lower case, picks the table; other types
// and a missing type are read and dropped.
TEST_P(ItemSetTypeTest, TypeSelectsTheTable)
{
    const ItemSetCase& c = GetParam();
    const std::string name = std::string("set-") + c.name;
    write(std::string("<models><itemset ") + c.typeAttribute + "><item name=\"" + name
          + "\" satCurr_nA=\"1\" emCoef=\"1.5\" brkDown=\"0\" resist=\"1\"/></itemset></models>");
    EXPECT_EQ(load(), "");
    EXPECT_EQ(has(Table::Diode, name), c.inDiode);
    EXPECT_EQ(has(Table::Zener, name), c.inZener);
    EXPECT_EQ(has(Table::Led, name), c.inLed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemSetTypeTest,
                         ::testing::Values(ItemSetCase{"diode", "type=\"diode\"", true, false, false},
                                           ItemSetCase{"zenerAnyCase", "type=\"Zener\"", false, true, false},
                                           ItemSetCase{"ledUpper", "type=\"LED\"", false, false, true},
                                           ItemSetCase{"bjt", "type=\"bjt\"", false, false, false},
                                           ItemSetCase{"missingType", "", false, false, false}),
                         tarnek_test::named_by(&ItemSetCase::name));

// Each item starts from its table's built-in default: a missing attribute
// never inherits the value of the item before it.
TEST_F(ModelFileTest, MissingAttributesTakeTheTableDefaultWithALogLine)
{
    write(R"(<models>
  <itemset type="diode">
    <item name="miss-first" satCurr_nA="3" emCoef="1.8" brkDown="0"/>
    <item name="miss-full" satCurr_nA="4" emCoef="1.7" brkDown="0" resist="7"/>
    <item name="miss-later" satCurr_nA="5" brkDown="0"/>
  </itemset>
  <itemset type="zener">
    <item name="miss-zener" satCurr_nA="5" emCoef="1.7" resist="2"/>
  </itemset>
</models>)");
    const std::string log = load();
    expectModel(entry(Table::Diode, "miss-first"), 3, 1.8, 0, 0.05);
    expectModel(entry(Table::Diode, "miss-full"), 4, 1.7, 0, 7);
    expectModel(entry(Table::Diode, "miss-later"), 5, 2.0, 0, 0.05);
    expectModel(entry(Table::Zener, "miss-zener"), 5, 1.7, 5.6, 2);
    EXPECT_NE(log.find("\"miss-first\" has no number in \"resist\"; using 0.05\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\"miss-later\" has no number in \"emCoef\"; using 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\"miss-later\" has no number in \"resist\"; using 0.05\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\"miss-zener\" has no number in \"brkDown\"; using 5.6\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("miss-full"), std::string::npos) << log;
}

struct NumberCase
{
    const char* name;
    const char* text;
    double value;  // 2.0 (the default) when the text is no number
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelNumberTest : public ModelFileTest, public ::testing::WithParamInterface<NumberCase>
{
};

// Numbers are decimal, read in the C locale from the start of the text.
TEST_P(ModelNumberTest, AttributeTextIsReadAsADecimalNumber)
{
    const NumberCase& c = GetParam();
    const std::string name = std::string("num-") + c.name;
    write("<m><itemset type=\"diode\"><item name=\"" + name + "\" satCurr_nA=\"1\" emCoef=\"" + c.text
          + "\" brkDown=\"0\" resist=\"1\"/></itemset></m>");
    const std::string log = load();
    EXPECT_DOUBLE_EQ(entry(Table::Diode, name).emCoef, c.value);
    EXPECT_EQ(log.empty(), c.value != 2.0) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelNumberTest,
                         ::testing::Values(NumberCase{"plain", "1.25", 1.25}, NumberCase{"leadingBlanks", "  1.5", 1.5},
                                           NumberCase{"trailingText", "1.75 (typ)", 1.75},
                                           NumberCase{"exponent", "15e-1", 1.5}, NumberCase{"leadingPoint", ".5", 0.5},
                                           NumberCase{"word", "abc", 2.0}, NumberCase{"empty", "", 2.0},
                                           NumberCase{"infinity", "inf", 2.0}, NumberCase{"notANumber", "nan", 2.0},
                                           NumberCase{"hex", "0x3", 2.0}, NumberCase{"outOfRange", "1e999", 2.0}),
                         tarnek_test::named_by(&NumberCase::name));

// Items whose parameters would make the junction's values infinite or NaN
// are refused with a line naming them.
TEST_F(ModelFileTest, ItemsGivingNoUsableJunctionAreRefused)
{
    write(R"(<models><itemset type="zener">
    <item name="bad-zeroIs" satCurr_nA="0" emCoef="1.7" brkDown="5" resist="1"/>
    <item name="bad-zeroN" satCurr_nA="5" emCoef="0" brkDown="5" resist="1"/>
    <item name="bad-negativeBV" satCurr_nA="5" emCoef="1.7" brkDown="-5" resist="1"/>
    <item name="bad-hugeIs" satCurr_nA="6e6" emCoef="1.7" brkDown="5" resist="1"/>
    <item name="good" satCurr_nA="5" emCoef="1.7" brkDown="5" resist="1"/>
</itemset></models>)");
    const std::string log = load();
    for (const char* name : {"bad-zeroIs", "bad-zeroN", "bad-negativeBV", "bad-hugeIs"}) {
        EXPECT_FALSE(has(Table::Zener, name)) << name;
        EXPECT_NE(log.find(std::string("zener model \"") + name + "\" refused"), std::string::npos) << log;
    }
    EXPECT_TRUE(has(Table::Zener, "good"));
}

TEST_F(ModelFileTest, LaterEntriesReplaceEarlierAndBuiltInOnes)
{
    write(R"(<models>
  <itemset type="diode">
    <item name="twice" satCurr_nA="1" emCoef="1.1" brkDown="0" resist="1"/>
    <item name="Diode Default" satCurr_nA="2" emCoef="1.2" brkDown="0" resist="2"/>
  </itemset>
  <itemset type="diode">
    <item name="twice" satCurr_nA="3" emCoef="1.3" brkDown="0" resist="3"/>
  </itemset>
</models>)");
    EXPECT_EQ(load(), "");
    expectModel(entry(Table::Diode, "twice"), 3, 1.3, 0, 3);
    expectModel(entry(Table::Diode, "Diode Default"), 2, 1.2, 0, 2);
    // Loading again writes the built-in entries back first.
    write("<models/>");
    EXPECT_EQ(load(), "");
    expectModel(entry(Table::Diode, "Diode Default"), 171.4352819281, 2.0, 0, 0.05);
}

// A name in several tables: the diode table wins, then the zener table.
TEST_F(ModelFileTest, ElementTakesTheDiodeTableFirst)
{
    write(R"(<models>
  <itemset type="led"><item name="both" satCurr_nA="0.01" emCoef="3.5" brkDown="0" resist="5"/></itemset>
  <itemset type="diode"><item name="both" satCurr_nA="3" emCoef="1.8" brkDown="0" resist="0.6"/></itemset>
  <itemset type="led"><item name="ledAndZener" satCurr_nA="0.01" emCoef="3.5" brkDown="0" resist="5"/></itemset>
  <itemset type="zener"><item name="ledAndZener" satCurr_nA="5" emCoef="1.7" brkDown="4.7" resist="3"/></itemset>
</models>)");
    EXPECT_EQ(load(), "");
    eDiode d("D1");
    d.setModel("both");
    EXPECT_DOUBLE_EQ(d.getSatCur(), 3e-9);
    EXPECT_DOUBLE_EQ(d.getEmCoef(), 1.8);
    EXPECT_DOUBLE_EQ(d.getRes(), 0.6);
    d.setModel("ledAndZener");
    EXPECT_DOUBLE_EQ(d.getBrkDownV(), 4.7);
    EXPECT_EQ(d.getModel(), "ledAndZener");
}

TEST_F(ModelFileTest, ComponentNameListsFollowTheTables)
{
    write(R"(<models>
  <itemset type="diode"><item name="list-d" satCurr_nA="3" emCoef="1.8" brkDown="0" resist="0.6"/></itemset>
  <itemset type="zener"><item name="list-z" satCurr_nA="5" emCoef="1.7" brkDown="4.7" resist="3"/></itemset>
</models>)");
    EXPECT_EQ(load(), "");
    const auto diodes = diode_model_names();
    const auto zeners = zener_model_names();
    auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(contains(diodes, "Custom"));
    EXPECT_TRUE(contains(diodes, "Diode Default"));
    EXPECT_TRUE(contains(diodes, "list-d"));
    EXPECT_FALSE(contains(diodes, "list-z"));
    EXPECT_TRUE(contains(zeners, "Zener Default"));
    EXPECT_TRUE(contains(zeners, "list-z"));
    EXPECT_FALSE(contains(zeners, "Diode Default"));
}

struct ShippedModel
{
    Table table;
    const char* name;
    double amperes;  // forward current (reverse for zeners: at the knee, 5 mA)
    double volts;    // what a data sheet puts there
    double tolerance;
};

// The model file installed beside the engine reads without a message and its
// models give the voltages their comments promise: forward V = N Vt
// ln(I / Is + 1) + I R; a zener's reverse voltage at 5 mA is its BV plus
// 5 mA x R.
TEST_F(ModelFileTest, ShippedModelFileGivesTheExpectedVoltages)
{
    const fs::path shipped = fs::path(TARNEK_SOURCE_DATA_DIR) / "models";
    ASSERT_TRUE(fs::is_regular_file(shipped / "data")) << shipped;
    StderrCapture errors;
    DiodeModels::load(shipped.string());
    EXPECT_EQ(errors.text(), "");

    const ShippedModel models[] = {
        {Table::Diode, "1N4148", 0.01, 0.70, 0.03},  {Table::Diode, "1N4007", 1.0, 0.95, 0.05},
        {Table::Diode, "1N5819", 1.0, 0.45, 0.05},   {Table::Zener, "Zener 3V3", 5e-3, 3.3, 0.1},
        {Table::Zener, "Zener 5V1", 5e-3, 5.1, 0.1}, {Table::Zener, "Zener 9V1", 5e-3, 9.1, 0.1},
        {Table::Zener, "Zener 12V", 5e-3, 12, 0.1},  {Table::Led, "Red", 0.01, 1.9, 0.1},
        {Table::Led, "Yellow", 0.01, 2.0, 0.1},      {Table::Led, "Green", 0.01, 2.1, 0.1},
        {Table::Led, "Blue", 0.01, 3.0, 0.15},       {Table::Led, "White", 0.01, 3.1, 0.15},
    };
    for (const ShippedModel& m : models) {
        DiodeModel model;
        ASSERT_TRUE(DiodeModels::find(m.table, m.name, model)) << m.name;
        EXPECT_TRUE(DiodeModels::isUsable(model)) << m.name;
        const double volts = m.table == Table::Zener
                                 ? model.brkDown + m.amperes * model.resist
                                 : model.emCoef * eDiode::kVt * std::log(m.amperes / (model.satCurr_nA * 1e-9) + 1)
                                       + m.amperes * model.resist;
        EXPECT_NEAR(volts, m.volts, m.tolerance) << m.name;
    }
}

}  // namespace
