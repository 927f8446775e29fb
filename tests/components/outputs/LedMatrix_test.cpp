// The LED matrix: the grid of LEDs on its row and column nodes, the
// rebuild on a size change (all wires gone, every LED yellow again), the
// settings and their floors, the bounds, the records the host receives and
// removal.

#include <algorithm>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/outputs/IndicatorChecks.h"
#include "components/outputs/LedMatrix.h"
#include "framework/Pin.h"

namespace {

using namespace part_test;

// A rows x cols matrix "LedMatrix-1"; row 0 fed from 5 V through 220 Ω,
// column 1 grounded.
std::string fedMatrix(const Attributes& matrix, const std::string& id = "LedMatrix-1")
{
    return item("LedMatrix", id, matrix) + item("Rail", "Rail-1", {{"Voltage", "5"}})
           + item("Resistor", "R-1", {{"Resistance", "220"}}) + item("Ground", "Ground-1")
           + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", id + "-pinRow0")
           + wire(id + "-pinCol1", "Ground-1-Gnd");
}

// The 16 pins run as eight row pins followed by eight column pins. Row pins report index 0 and
// column pins index 1.
TEST(LedMatrix, NewMatrixIsEightByEightWithRowPinsFirst)
{
    PartCircuit c(item("LedMatrix", "LedMatrix-1"));
    LedMatrix* matrix = c.get<LedMatrix>("LedMatrix-1");
    ASSERT_NE(matrix, nullptr);
    const std::vector<Pin*> pins = matrix->getPins();
    ASSERT_EQ(pins.size(), 16u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pins[static_cast<std::size_t>(i)]->getId(), "LedMatrix-1-pinRow" + std::to_string(i));
        EXPECT_EQ(pins[static_cast<std::size_t>(i)]->getIndex(), 0);
        EXPECT_EQ(pins[8 + static_cast<std::size_t>(i)]->getId(), "LedMatrix-1-pinCol" + std::to_string(i));
        EXPECT_EQ(pins[8 + static_cast<std::size_t>(i)]->getIndex(), 1);
        for (int j = 0; j < 8; ++j) {
            LedSmd* led = matrix->getLed(i, j);
            ASSERT_NE(led, nullptr);
            const std::string id = "LedMatrix-1-led" + std::to_string(i) + "_" + std::to_string(j);
            EXPECT_EQ(led->Component::getId(), id);
            EXPECT_EQ(led->getItemType(), "LEDSMD");
            EXPECT_EQ(led->getEpin(0)->getId(), id + "-ePin0");
            // Each LED's element pin stays inside the matrix: the circuit's own pin lookup does
            // not find it.
            EXPECT_EQ(c.circuit()->getPin(id + "-ePin0"), nullptr);
            EXPECT_DOUBLE_EQ(led->getMaxCur(), 0.02);
            EXPECT_DOUBLE_EQ(led->getRes(), 0.6);
        }
    }
    // Row 8 is one past the last row, and getLed answers null for it rather than failing.
    EXPECT_EQ(matrix->getLed(8, 0), nullptr);
    // elements_named counts by id prefix. 65 is the matrix's own element plus its 8 x 8 LEDs.
    EXPECT_EQ(elements_named(c.sim(), "LedMatrix-1"), 65);
    // The matrix's element comes before its LEDs, so its stamp places them.
    const std::vector<eElement*>& elements = c.sim()->getElementList();
    // rfind at position 0 is a starts-with test, so this finds the earliest element belonging to
    // the matrix or any of its LEDs.
    const auto first = std::find_if(elements.begin(), elements.end(),
                                    [](eElement* e) { return e->getId().rfind("LedMatrix-1", 0) == 0; });
    ASSERT_NE(first, elements.end());
    EXPECT_EQ((*first)->getId(), "LedMatrix-1");
    // A new matrix reads Yellow, and its Threshold reads the yellow 2.4 V.
    EXPECT_EQ(c.prop("LedMatrix-1", "Color"), "Yellow");
    EXPECT_DOUBLE_EQ(c.value("LedMatrix-1", "Threshold"), 2.4);
}

// Each row and column pin wired to a node of its own: LED (2, 5) sits on
// the nodes of row pin 2 and column pin 5.
TEST(LedMatrix, LedTerminalsSitOnTheirRowAndColumnNodes)
{
    std::string text = item("LedMatrix", "LedMatrix-1");
    for (int n = 0; n < 8; ++n) {
        const std::string k = std::to_string(n);
        // Every row and column pin gets a resistor of its own, so the sixteen pins end on sixteen
        // separate nodes after start.
        text += item("Resistor", "RR-" + k) + item("Resistor", "RC-" + k)
                + wire("LedMatrix-1-pinRow" + k, "RR-" + k + "-lPin")
                + wire("LedMatrix-1-pinCol" + k, "RC-" + k + "-lPin");
    }
    PartCircuit c(text);
    c.start();
    LedSmd* led = c.get<LedMatrix>("LedMatrix-1")->getLed(2, 5);
    // Nodes exist only once the run has started, so this check guards the comparisons below.
    ASSERT_NE(c.node("LedMatrix-1-pinRow2"), nullptr);
    EXPECT_EQ(led->getEpin(0)->getNode(), c.node("LedMatrix-1-pinRow2"));
    EXPECT_EQ(led->getEpin(1)->getNode(), c.node("LedMatrix-1-pinCol5"));
    EXPECT_NE(c.node("LedMatrix-1-pinRow2"), c.node("LedMatrix-1-pinCol5"));
}

// applied is what set returns; rebuilt says the grid was replaced and its wires dropped; rows and
// cols are the size expected afterwards.
struct SizeCase
{
    const char* property;
    const char* text;
    bool applied;
    bool rebuilt;
    int rows;
    int cols;
    const char* line = "";  // what the error stream holds afterwards
};

// gtest prints a failing parameter with this, as the property and its quoted text.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.text << "\"";
}

class LedMatrixSize : public ::testing::TestWithParam<SizeCase>
{
};

// A rebuild takes every wire; the present value, and a refused one, leave
// the grid and its wires alone.
TEST_P(LedMatrixSize, RebuildsOnAChangeWithinTheBounds)
{
    const SizeCase& k = GetParam();
    // One row of eight columns with a single wire from column pin 0 to R-1, so a rebuild shows as
    // that wire gone at both ends.
    PartCircuit c(item("LedMatrix", "LedMatrix-1", {{"Rows", "1"}}) + item("Resistor", "R-1")
                  + wire("LedMatrix-1-pinCol0", "R-1-lPin"));
    LedMatrix* matrix = c.get<LedMatrix>("LedMatrix-1");
    LedSmd* before = matrix->getLed(0, 0);
    StderrCapture err;
    EXPECT_EQ(c.set("LedMatrix-1", k.property, k.text), k.applied);
    EXPECT_EQ(matrix->getRows(), k.rows);
    EXPECT_EQ(matrix->getCols(), k.cols);
    // The pin count follows the size, e.g. 3 rows x 8 cols gives 11 pins.
    EXPECT_EQ(matrix->getPins().size(), static_cast<std::size_t>(k.rows + k.cols));
    EXPECT_EQ(elements_named(c.sim(), "LedMatrix-1-led"), k.rows * k.cols);
    EXPECT_EQ(wired(c, "LedMatrix-1-pinCol0"), !k.rebuilt);
    EXPECT_EQ(wired(c, "R-1-lPin"), !k.rebuilt);
    if (!k.rebuilt) {
        // Without a rebuild the very same LED object is still in place.
        EXPECT_EQ(matrix->getLed(0, 0), before);
    }
    EXPECT_EQ(err.text(), k.line);
}

// "0" and "-2" end at one row yet still rebuild, so a row count below 1 is raised to 1. 64 is
// accepted and 65 refused. "1e10" is reported as 2147483647, the int maximum, before the bound of
// 64 is checked.
INSTANTIATE_TEST_SUITE_P(
    LedMatrix, LedMatrixSize,
    ::testing::Values(SizeCase{"Rows", "1", true, false, 1, 8}, SizeCase{"Rows", "0", true, true, 1, 8},
                      SizeCase{"Rows", "-2", true, true, 1, 8}, SizeCase{"Rows", "3", true, true, 3, 8},
                      SizeCase{"Cols", "8", true, false, 1, 8}, SizeCase{"Cols", "5", true, true, 1, 5},
                      SizeCase{"Cols", "64", true, true, 1, 64},
                      SizeCase{"Rows", "65", false, false, 1, 8, "Error: LedMatrix-1 Rows: \"65\" is more than 64\n"},
                      SizeCase{"Cols", "65", false, false, 1, 8, "Error: LedMatrix-1 Cols: \"65\" is more than 64\n"},
                      SizeCase{"Cols", "1e10", false, false, 1, 8,
                               "Error: LedMatrix-1 Cols: \"2147483647\" is more than 64\n"}),
    tarnek_test::named_by([](const SizeCase& c) { return tarnek_test::test_name(c.property, c.text); }));

// After a rebuild every LED is yellow again (2.4 V), while the stored
// forward voltage keeps its value.
TEST(LedMatrix, RebuildMakesEveryLedYellowAndKeepsTheStoredSettings)
{
    PartCircuit c(item("LedMatrix", "LedMatrix-1"));
    LedMatrix* matrix = c.get<LedMatrix>("LedMatrix-1");
    // Threshold and MaxCurrent are set before the colour, so Red's 1.8 V overrides the 2.1 V on
    // the LEDs.
    ASSERT_TRUE(c.set("LedMatrix-1", "Threshold", "2.1"));
    ASSERT_TRUE(c.set("LedMatrix-1", "MaxCurrent", "0.05"));
    ASSERT_TRUE(c.set("LedMatrix-1", "Color", "Red"));
    EXPECT_DOUBLE_EQ(matrix->getLed(7, 7)->getThreshold(), 1.8);
    // The rebuild to five columns keeps all eight rows, which the loops below walk.
    ASSERT_TRUE(c.set("LedMatrix-1", "Cols", "5"));
    EXPECT_EQ(c.prop("LedMatrix-1", "Color"), "Yellow");
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(matrix->getLed(i, j)->getColor(), "Yellow");
            EXPECT_DOUBLE_EQ(matrix->getLed(i, j)->getThreshold(), 2.4);
            EXPECT_DOUBLE_EQ(matrix->getLed(i, j)->getMaxCur(), 0.05);
        }
    }
    // The matrix still reports the 2.1 V set by the host, even though every rebuilt LED runs at
    // 2.4 V.
    EXPECT_DOUBLE_EQ(c.value("LedMatrix-1", "Threshold"), 2.1);
}

class LedMatrixFloors : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(LedMatrixFloors, ValuesBelowTheFloorAreRaised)
{
    const SettingCase& k = GetParam();
    // A 2 x 2 matrix keeps the grid small; LED (1, 1) is its last one.
    PartCircuit c(item("LedMatrix", "LedMatrix-1", {{"Rows", "2"}, {"Cols", "2"}}));
    ASSERT_TRUE(c.set("LedMatrix-1", k.property, k.value));
    EXPECT_DOUBLE_EQ(c.value("LedMatrix-1", k.property), k.stored);
    // The raised value reaches the LEDs too, not only the matrix's own setting.
    EXPECT_DOUBLE_EQ(led_setting(c.get<LedMatrix>("LedMatrix-1")->getLed(1, 1), k.property), k.stored);
}

// Threshold and MaxCurrent have a floor of 1e-6 and Resistance one of 1e-14. Values above a floor
// are stored unchanged.
INSTANTIATE_TEST_SUITE_P(LedMatrix, LedMatrixFloors,
                         ::testing::Values(SettingCase{"Threshold", "0", 1e-6}, SettingCase{"Threshold", "2.2", 2.2},
                                           SettingCase{"MaxCurrent", "-1", 1e-6},
                                           SettingCase{"MaxCurrent", "0.04", 0.04},
                                           SettingCase{"Resistance", "0", 1e-14}, SettingCase{"Resistance", "3", 3}),
                         setting_name);

TEST(LedMatrix, ValuesThatAreNoFiniteNumberAreRefused)
{
    PartCircuit c(item("LedMatrix", "LedMatrix-1", {{"Rows", "2"}, {"Cols", "2"}}));
    expect_non_finite_refused(c, "LedMatrix-1", {"Threshold", "MaxCurrent", "Resistance", "Rows"});
}

// A "Color" in the item line does not survive the size in it: LED 0_1
// lights yellow (2.6 V over 220.6 Ω of 20 mA: 195), red after a "Color"
// from the host (3.2 V: 217); the others stay dark; the matrix's own
// record holds an empty text.
TEST(LedMatrix, FedRowAndGroundedColumnLightOneLed)
{
    // Only LED 0_1 sits between the fed row 0 and the grounded column 1. Its worked numbers: 2.6 /
    // 220.6 = 11.79 mA, 0.589 of 20 mA, sqrt 0.768, x 255 = 195.8, truncated to 195.
    PartCircuit c(fedMatrix({{"Color", "Red"}, {"Rows", "2"}, {"Cols", "2"}}));
    c.start();
    c.windows(5);
    // One record for the matrix and one for each of its four LEDs.
    EXPECT_EQ(record_names(c.sim()), (std::set<std::string>{"LedMatrix-1", "LedMatrix-1-led0_0", "LedMatrix-1-led0_1",
                                                            "LedMatrix-1-led1_0", "LedMatrix-1-led1_1"}));
    EXPECT_EQ(latest_text(c.sim(), "LedMatrix-1-led0_1"), "195");
    for (const char* dark : {"LedMatrix-1-led0_0", "LedMatrix-1-led1_0", "LedMatrix-1-led1_1"})
        EXPECT_EQ(latest_text(c.sim(), dark), "0") << dark;
    EXPECT_EQ(latest_text(c.sim(), "LedMatrix-1"), "");

    // A colour change during a run keeps the run going. With 3.2 / 220.6 = 14.5 mA, 0.725 of the
    // maximum gives 217.
    ASSERT_TRUE(c.set("LedMatrix-1", "Color", "Red"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    c.windows(3);
    EXPECT_EQ(latest_text(c.sim(), "LedMatrix-1-led0_1"), "217");
}

TEST(LedMatrix, MatrixWithoutAnOutputIdConductsAndReportsNothing)
{
    // With "Grid-1" as id, every pin name the wires use changes with it, and no record appears for
    // the matrix or its LEDs.
    PartCircuit c(fedMatrix({{"Rows", "2"}, {"Cols", "2"}}, "Grid-1"));
    c.start();
    c.windows(5);
    // The brightness is still worked out, which shows the LED conducts.
    EXPECT_EQ(c.get<LedMatrix>("Grid-1")->getLed(0, 1)->getStateText(), "195");
    EXPECT_TRUE(record_names(c.sim()).empty());
}

// A size change stops the run; nothing restarts it. A refused one, or the
// present size, leaves it running.
TEST(LedMatrix, SizeChangeStopsARun)
{
    PartCircuit c(fedMatrix({{"Rows", "2"}, {"Cols", "2"}}));
    c.start();
    c.windows(2);
    // The captures keep the refusal message and any stop notice out of the test output.
    StdoutCapture out;
    StderrCapture err;
    // 65 is past the bound, so set returns false and the run goes on.
    EXPECT_FALSE(c.set("LedMatrix-1", "Rows", "65"));
    EXPECT_TRUE(c.set("LedMatrix-1", "Rows", "2"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    // A real change of size is what stops the run.
    EXPECT_TRUE(c.set("LedMatrix-1", "Rows", "3"));
    EXPECT_EQ(c.sim()->simState(), Simulator::kStopped);
}

TEST(LedMatrix, RemovalLeavesNoElementInTheSimulator)
{
    PartCircuit c(fedMatrix({{"Rows", "2"}, {"Cols", "2"}}));
    c.start();
    c.windows(2);
    {
        StdoutCapture out;
        c.circuit()->removeComponent(c.get<LedMatrix>("LedMatrix-1"));
    }
    EXPECT_EQ(c.circuit()->getComponent("LedMatrix-1"), nullptr);
    // Right after removal the LED elements are gone, and the wire to R-1 is too.
    EXPECT_EQ(elements_named(c.sim(), "LedMatrix-1-"), 0);
    EXPECT_FALSE(wired(c, "R-1-rPin"));
    c.circuit()->deleteRemoved();
    // Only deleteRemoved takes the matrix's own element out; it outlives removeComponent until
    // then.
    EXPECT_EQ(elements_named(c.sim(), "LedMatrix-1"), 0);
    // Nothing from the matrix or its LEDs is left to send to the host.
    EXPECT_TRUE(record_names(c.sim()).empty());
}

}  // namespace
