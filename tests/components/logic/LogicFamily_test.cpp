// The logic families: the family file reader, the built-in rows, selecting
// a family on a device and the fractions that follow the supply.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include <gtest/gtest.h>

#include "LogicParts.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/logic/AndGate.h"
#include "framework/IoPin.h"

namespace {

using namespace part_test;
using logic_parts::line_count;

// Every test starts and ends with the table as a data folder without a
// family file leaves it.
class FamilyTable : public ::testing::Test
{
protected:
    void SetUp() override { refill(); }
    void TearDown() override { refill(); }

    // clearFamilies empties the table and getFamilies fills it again. Both hooks run this, so a
    // row added by readFamilyText in one test does not carry into the next.
    static void refill()
    {
        LogicFamily::clearFamilies();
        LogicFamily::getFamilies();
    }

    // has() counts rather than indexes, so asking about a missing row never adds it.
    static bool has(const std::string& name) { return LogicFamily::familyTable().count(name) != 0; }
    static const LogicFamilyData& row(const std::string& name) { return LogicFamily::familyTable().at(name); }
};

TEST_F(FamilyTable, WithoutAFileOnlyTheTwoBuiltInRowsExist)
{
    std::set<std::string> names;
    for (const auto& entry : LogicFamily::familyTable())
        names.insert(entry.first);
    EXPECT_EQ(names, (std::set<std::string>{"Default", "Custom"}));
    const LogicFamilyData& d = row("Default");
    // A negative supply in a row means a device selecting it keeps its own supply.
    EXPECT_EQ(d.supply, -1);
    EXPECT_EQ(d.inpLHp, 0.5);
    EXPECT_EQ(d.inpHLp, 0.5);
    EXPECT_EQ(d.inpImp, 1e9);
    EXPECT_EQ(d.outHip, 1.0);
    EXPECT_EQ(d.outLop, 0.0);
    EXPECT_EQ(d.outImp, 40);
}

TEST_F(FamilyTable, ALineFillsTheRowOfItsFirstKeyAndTheNextLineCarriesWhatItLeavesOut)
{
    // The key "other" matches no field and is skipped. A "\r\n" line end is read like "\n". The
    // first key of each line names the row; its value is not used as a field.
    ASSERT_TRUE(
        LogicFamily::readFamilyText("TTL=0;supply=5;inpLHp=0.4;inpHLp=0.16;inpImp=1e6;inpPul=1;"
                                    "outHip=0.7;outLop=0.04;outImp=50;outPul=2;other=7\r\n"
                                    "CMOS=1;supply=3.3V;inpLHp= 0.6;inpHLp=0.3;outImp=20\n"));
    const LogicFamilyData& ttl = row("TTL");
    EXPECT_EQ(ttl.supply, 5);
    EXPECT_EQ(ttl.inpLHp, 0.4);
    EXPECT_EQ(ttl.inpHLp, 0.16);
    EXPECT_EQ(ttl.inpImp, 1e6);
    EXPECT_EQ(ttl.inpPul, 1);
    EXPECT_EQ(ttl.outHip, 0.7);
    EXPECT_EQ(ttl.outLop, 0.04);
    EXPECT_EQ(ttl.outImp, 50);
    EXPECT_EQ(ttl.outPul, 2);
    const LogicFamilyData& cmos = row("CMOS");
    EXPECT_EQ(cmos.supply, 3.3);  // the unit letter after the number is ignored
    EXPECT_EQ(cmos.inpLHp, 0.6);  // blanks before the number are skipped
    EXPECT_EQ(cmos.outImp, 20);
    EXPECT_EQ(cmos.inpImp, 1e6);  // carried from the line before
    EXPECT_EQ(cmos.outHip, 0.7);
}

TEST_F(FamilyTable, KeysMissingFromTheFirstLineStartFromTheDefaultRow)
{
    // Without an earlier line, the fields this line leaves out come from the Default row.
    ASSERT_TRUE(LogicFamily::readFamilyText("Low=0;supply=2"));  // no line end after the last line
    const LogicFamilyData& low = row("Low");
    EXPECT_EQ(low.supply, 2);
    EXPECT_EQ(low.inpLHp, 0.5);
    EXPECT_EQ(low.outImp, 40);
}

struct StopCase
{
    const char* name;
    const char* text;
    bool result;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name << ": " << ::testing::PrintToString(std::string(c.text));
}

class FamilyFileStops : public FamilyTable, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(FamilyFileStops, ReadingEndsThereAndKeepsTheRowsBefore)
{
    const StopCase& k = GetParam();
    StderrCapture err;
    // A blank line, a line of only "\r", or a line without a usable key ends reading with true and
    // no message. A bad or empty number, a name without "=", an out-of-range value or "nan" ends
    // it with false and one error line naming the family file. Rows read before the stop stay, and
    // the failing line adds none.
    EXPECT_EQ(LogicFamily::readFamilyText(k.text), k.result);
    for (const char* name : k.present)
        EXPECT_TRUE(has(name)) << name;
    for (const char* name : k.absent)
        EXPECT_FALSE(has(name)) << name;
    if (k.result) {
        EXPECT_EQ(err.text(), "");
    } else {
        EXPECT_NE(err.text().find("logic_families.model"), std::string::npos) << err.text();
        EXPECT_EQ(line_count(err.text()), 1) << err.text();
    }
}

// In NoUsableField, ";;=5;" has no key before "=". No row is made, not even one named "", and the
// "B" line after it is never read.
INSTANTIATE_TEST_SUITE_P(LogicFamily, FamilyFileStops,
                         ::testing::Values(StopCase{"EmptyFirstLine", "\nA=1\n", true, {}, {"A"}},
                                           StopCase{"EmptyThirdLine", "A=1\nB=2\n\nC=3\n", true, {"A", "B"}, {"C"}},
                                           StopCase{"CarriageReturnOnly", "A=1\r\n\r\nB=2\n", true, {"A"}, {"B"}},
                                           StopCase{"NoUsableField", "A=1\n;;=5;\nB=2\n", true, {"A"}, {"B", ""}},
                                           StopCase{
                                               "ValueNotANumber", "A=1\nB=1;supply=x\nC=1\n", false, {"A"}, {"B", "C"}},
                                           StopCase{"EmptyValue", "A=1;supply=\n", false, {}, {"A"}},
                                           StopCase{"NameWithoutEquals", "A=1\nB\n", false, {"A"}, {"B"}},
                                           StopCase{"OutOfRange", "A=1e999\n", false, {}, {"A"}},
                                           StopCase{"NotADecimalNumber", "A=nan\n", false, {}, {"A"}}),
                         tarnek_test::named_by(&StopCase::name));

TEST_F(FamilyTable, AKeyWithABlankIsNotRecognisedAndALaterKeyWins)
{
    // " supply" with its leading blank matches no key, so supply stays at the Default row's -1. Of
    // the two outImp fields, the later value 30 is kept.
    ASSERT_TRUE(LogicFamily::readFamilyText("A=1; supply=9;outImp=10;outImp=30\n"));
    EXPECT_EQ(row("A").supply, -1);
    EXPECT_EQ(row("A").outImp, 30);
}

TEST_F(FamilyTable, AFileLineNamedDefaultReplacesTheBuiltInRow)
{
    // A file line with a built-in name overwrites that row's fields.
    ASSERT_TRUE(LogicFamily::readFamilyText("Default=0;supply=3.3;outImp=25\n"));
    EXPECT_EQ(row("Default").supply, 3.3);
    EXPECT_EQ(row("Default").outImp, 25);
}

TEST_F(FamilyTable, TheFileInTheDataFolderIsReadOnceWhenTheTableIsEmpty)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarnek_family_test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "logic_families.model") << "Slow=0;supply=12\nFast=0;supply=1.8\n";
    const std::string kept = data_folder;
    data_folder = folder.string();
    LogicFamily::clearFamilies();
    LogicFamily::getFamilies();
    // The folder is restored and the file removed before the checks. The rows read stay in the
    // table without the file.
    data_folder = kept;
    std::filesystem::remove_all(folder);

    EXPECT_TRUE(has("Default"));
    EXPECT_TRUE(has("Custom"));
    EXPECT_EQ(row("Slow").supply, 12);
    EXPECT_EQ(row("Fast").supply, 1.8);
    // Built-in and file rows sit side by side. Building a part leaves the file rows in place.
    PartCircuit c(item("And Gate", "G-1"));  // the table is not empty: nothing is read again
    EXPECT_TRUE(has("Slow"));
}

TEST_F(FamilyTable, TheFamilyPropertyListsTheNamesOfTheTable)
{
    PartCircuit c(item("And Gate", "G-1"));
    const std::string unit = c.get("G-1")->getProperty("Family")->getUnit();
    // The unit holds the table's names joined by commas. Their order is not fixed, so both orders
    // pass.
    EXPECT_TRUE(unit == "Default,Custom" || unit == "Custom,Default") << unit;
}

// A device with a 3.3 V supply that selects "Default" keeps its supply (the
// row's supply is negative) and takes the row's fractions and impedances.
TEST_F(FamilyTable, DefaultOnA3V3DeviceDerivesEverythingFromItsSupply)
{
    PartCircuit c(item("And Gate", "G-1",
                       {{"SupplyV", "3.3"}, {"Input_High_V", "3"}, {"Input_Imped", "1"}, {"Out_Imped", "10"}}));
    // The Default row has threshold fractions 0.5, output fractions 1.0 and 0.0, and impedances
    // 1e9 and 40. At 3.3 V that gives thresholds of 1.65 V and levels of 3.3 V and 0 V. The pins
    // take the new values as well as the properties.
    ASSERT_TRUE(c.set("G-1", "Family", "Default"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "SupplyV"), 3.3);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 1.65);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_Low_V"), 1.65);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_High_V"), 3.3);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_Low_V"), 0.0);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_Imped"), 1e9);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_Imped"), 40);
    EXPECT_EQ(c.prop("G-1", "Family"), "Default");
    auto* gate = c.get<AndGate>("G-1");
    EXPECT_DOUBLE_EQ(gate->getInPins()[1]->getInputHighV(), 1.65);
    EXPECT_DOUBLE_EQ(gate->getOutPins()[0]->getOutHighV(), 3.3);
}

TEST_F(FamilyTable, CustomKeepsTheFractionsAndRederivesTheVoltsFromThem)
{
    PartCircuit c(item("And Gate", "G-1", {{"Input_High_V", "3"}, {"Out_High_V", "4"}, {"Out_Imped", "10"}}));
    // Custom keeps Input_High_V at 3 V and Out_High_V at 4 V, 0.6 and 0.8 of the supply. At 2.5 V
    // those fractions give 1.5 V and 2.0 V.
    ASSERT_TRUE(c.set("G-1", "Family", "Custom"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 3);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_Imped"), 10);
    // The supply moves thresholds and levels along with it.
    ASSERT_TRUE(c.set("G-1", "SupplyV", "2.5"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 1.5);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_High_V"), 2.0);
}

TEST_F(FamilyTable, AFamilyFromTheFileSetsLevelsAndLeavesThePullupsAlone)
{
    // With 5 V the fractions give 0.4 × 5 = 2.0 V, 0.16 × 5 = 0.8 V and 0.7 × 5 = 3.5 V. The row's
    // inpPul=1 does not change InPullups.
    ASSERT_TRUE(LogicFamily::readFamilyText("TTL=0;supply=5;inpLHp=0.4;inpHLp=0.16;outHip=0.7;outImp=50;inpPul=1\n"));
    PartCircuit c(item("And Gate", "G-1", {{"InPullups", "0"}}));
    ASSERT_TRUE(c.set("G-1", "Family", "TTL"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 2.0);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_Low_V"), 0.8);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_High_V"), 3.5);
    EXPECT_DOUBLE_EQ(c.value("G-1", "Out_Imped"), 50);
    EXPECT_DOUBLE_EQ(c.value("G-1", "InPullups"), 0);
}

TEST_F(FamilyTable, AnUnknownFamilyIsRefusedAndAddsNoRow)
{
    PartCircuit c(item("And Gate", "G-1", {{"Input_High_V", "3"}}));
    StderrCapture err;
    // The refused set logs one error line. It leaves the family at Custom and the voltages
    // unchanged.
    EXPECT_FALSE(c.set("G-1", "Family", "Nosuch"));
    EXPECT_EQ(err.text(), "Error: G-1 Family: \"Nosuch\" is not a logic family\n");
    EXPECT_FALSE(has("Nosuch"));
    EXPECT_EQ(c.prop("G-1", "Family"), "Custom");
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 3);
}

TEST_F(FamilyTable, ASupplyOf0VKeepsTheFractions)
{
    PartCircuit c(item("And Gate", "G-1", {{"Input_High_V", "3"}}));
    // At 0 V every threshold reads 0 V, but the fraction 0.6 from 3 V of 5 V is kept. Setting 1 V
    // is bounded by the 0 V supply and does not replace it, so 5 V gives 3 V again.
    ASSERT_TRUE(c.set("G-1", "SupplyV", "0"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 0);
    ASSERT_TRUE(c.set("G-1", "Input_High_V", "1"));  // bounded by the supply, fraction kept
    ASSERT_TRUE(c.set("G-1", "SupplyV", "5"));
    EXPECT_DOUBLE_EQ(c.value("G-1", "Input_High_V"), 3);
    EXPECT_DOUBLE_EQ(c.get<AndGate>("G-1")->getInputHighFraction(), 0.6);
}

struct TimeCase
{
    const char* property;
    const char* text;
    double seconds;
};

void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class FamilyTimes : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(FamilyTimes, AreBoundedAndReadBackInSeconds)
{
    const TimeCase& k = GetParam();
    PartCircuit c(item("And Gate", "G-1"));
    ASSERT_TRUE(c.set("G-1", k.property, k.text));
    EXPECT_DOUBLE_EQ(c.value("G-1", k.property), k.seconds);
}

// The text is read in picoseconds unless a unit is given, and read back in seconds. 0 rises to the
// 1 ps floor, 1e7 s is bounded to 1e6 s, and a negative delay becomes 0. pd_n takes -3 unchanged.
INSTANTIATE_TEST_SUITE_P(
    LogicFamily, FamilyTimes,
    ::testing::Values(TimeCase{"Tr_ps", "0", 1e-12}, TimeCase{"Tr_ps", "5000", 5e-9}, TimeCase{"Tf_ps", "1e7 s", 1e6},
                      TimeCase{"Tpd_ps", "-1 s", 0}, TimeCase{"Tpd_ps", "1 ns", 1e-9}, TimeCase{"pd_n", "-3", -3}),
    tarnek_test::named_by([](const TimeCase& c) { return tarnek_test::test_name(c.property, c.text); }));

}  // namespace
