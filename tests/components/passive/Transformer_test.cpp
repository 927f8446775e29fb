// The transformer: pins and windings from the side descriptions, rebuilds
// that keep or replace them, clamps and refusals, the conductance matrix
// stamped at the start of a run, the singular cases, and one run against
// the continuous solution of the coupled windings.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "components/passive/Transformer.h"
#include "framework/Connector.h"
#include "kernel/eCoil.h"

namespace {

using namespace part_test;

// Joins count copies of piece with separator between them, e.g. ("1", ",", 3) gives "1,1,1". Any
// count of 1 or less returns one copy.
std::string repeated(const std::string& piece, const std::string& separator, int count)
{
    std::string text = piece;
    for (int i = 1; i < count; ++i)
        text += separator + piece;
    return text;
}

// Ids in the order the pins are given, so tests can compare pin order as well as names.
std::vector<std::string> pin_ids(const std::vector<Pin*>& pins)
{
    std::vector<std::string> ids;
    for (const Pin* pin : pins)
        ids.push_back(pin->getId());
    return ids;
}

// 5 V rail - 1 kOhm - primary (T-1-P00Pin to T-1-P01Pin, grounded);
// secondary T-1-S00Pin - 1 kOhm - ground, T-1-S01Pin grounded.
std::string loaded_transformer(const Attributes& attributes = {})
{
    // Only the transformer takes the attributes. Each grounded end gets its own Ground item.
    return item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1 k"}})
           + item("Transformer", "T-1", attributes) + item("Resistor", "R-2", {{"Resistance", "1 k"}})
           + item("Ground", "G-1") + item("Ground", "G-2") + item("Ground", "G-3") + wire("Rail-1-outnod", "R-1-lPin")
           + wire("R-1-rPin", "T-1-P00Pin") + wire("T-1-P01Pin", "G-1-Gnd") + wire("T-1-S00Pin", "R-2-lPin")
           + wire("R-2-rPin", "G-2-Gnd") + wire("T-1-S01Pin", "G-3-Gnd");
}

double primary_current(const PartCircuit& c)
{
    // The drop across R-1 over its 1 kΩ, positive while current flows from the rail into the
    // primary.
    return (c.volt("R-1-lPin") - c.volt("R-1-rPin")) / 1000;
}

// Out of T-1-S00Pin through the load.
double secondary_current(const PartCircuit& c)
{
    // R-2's right end is grounded, so its left voltage over 1 kΩ is the load current.
    return c.volt("R-2-lPin") / 1000;
}

// The default description "1" on each side gives two pins per side. Pins are listed primary first,
// and each side has one winding of one turn and 1 H.
TEST(Transformer, NewTransformerHasOneWindingOfOneTurnOnEachSide)
{
    PartCircuit c(item("Transformer", "T"));
    Transformer* t = c.get<Transformer>("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pin_ids(t->getPins()), (std::vector<std::string>{"T-P00Pin", "T-P01Pin", "T-S00Pin", "T-S01Pin"}));
    ASSERT_EQ(t->primary().windings.size(), 1u);
    ASSERT_EQ(t->secondary().windings.size(), 1u);
    for (const TransformerSide* side : {&t->primary(), &t->secondary()}) {
        const eCoil& winding = *side->windings[0];
        EXPECT_DOUBLE_EQ(winding.getTurns(), 1.0);
        EXPECT_DOUBLE_EQ(winding.getInductance(), 1.0);
    }
    EXPECT_EQ(t->primary().windings[0]->getId(), "T-P01Coil");
    EXPECT_EQ(t->secondary().windings[0]->getId(), "T-S01Coil");
    EXPECT_DOUBLE_EQ(c.value("T", "CoupCoeff"), 0.99);
    EXPECT_DOUBLE_EQ(c.value("T", "BaseInd"), 1.0);
    EXPECT_EQ(c.prop("T", "Primary"), "1");
    EXPECT_EQ(c.prop("T", "Secondary"), "1");
    // The flag value and unit are checked as stored; this test does not depend on what flag 2
    // means.
    EXPECT_EQ(t->getProperty("Primary")->getFlags(), 2);
    EXPECT_EQ(t->getProperty("BaseInd")->getUnit(), "H");
}

struct WindingRow
{
    // Winding id suffix: segment digit, then the index of its second pin, then "Coil".
    const char* id;  // after the pin prefix
    double turns;
    // Sign of the turns: -1 for negative turns, 1 otherwise.
    int polarity;
    const char* from;  // pins, after the pin prefix
    const char* to;
};

struct DescriptionCase
{
    const char* description;
    // One "c" per kept winding, with "," and ":" kept between them, as the expected values show.
    const char* shape;
    int windingCount;
    // Pin suffixes are the segment number followed by the pin's index within that segment.
    std::vector<std::string> pins;  // after the pin prefix
    std::vector<WindingRow> windings;
};

void PrintTo(const DescriptionCase& c, std::ostream* os)
{
    *os << "\"" << c.description << "\"";
}

class Descriptions : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(Descriptions, GiveTheirShapePinsAndWindings)
{
    const DescriptionCase& d = GetParam();
    PartCircuit c(item("Transformer", "T", {{"Primary", d.description}}));
    const TransformerSide& side = c.get<Transformer>("T")->primary();
    EXPECT_EQ(side.shape, d.shape);
    EXPECT_EQ(side.windingCount, d.windingCount);
    std::vector<std::string> pins;
    for (const std::string& pin : d.pins)
        pins.push_back("T-P" + pin);
    EXPECT_EQ(pin_ids(side.pins), pins);
    ASSERT_EQ(side.windings.size(), d.windings.size());
    for (std::size_t w = 0; w < d.windings.size(); ++w) {
        const WindingRow& row = d.windings[w];
        const eCoil& winding = *side.windings[w];
        EXPECT_EQ(winding.getId(), std::string("T-P") + row.id);
        EXPECT_DOUBLE_EQ(winding.getTurns(), row.turns) << row.id;
        EXPECT_EQ(winding.getPolarity(), row.polarity) << row.id;
        // With the default base inductance of 1 H, each winding's inductance is its turns squared,
        // so -1 turn still gives 1 H.
        EXPECT_DOUBLE_EQ(winding.getInductance(), row.turns * row.turns) << row.id;
        // windingPins holds indices into side.pins, not pins, so both ends are looked up through
        // them.
        EXPECT_EQ(side.pins[side.windingPins[w].first]->getId(), std::string("T-P") + row.from) << row.id;
        EXPECT_EQ(side.pins[side.windingPins[w].second]->getId(), std::string("T-P") + row.to) << row.id;
    }
}

// Commas chain windings inside a segment, sharing a pin: "1,1" gives pins 00, 01 and 02. Colons
// start a new segment with its own pins: "1:2" gives 00, 01, 10 and 11. A winding of 0 turns is
// dropped, spaces are ignored, trailing text after a number is not read ("2.5e0x" is 2.5), and
// blank pieces give nothing.
INSTANTIATE_TEST_SUITE_P(
    Transformer, Descriptions,
    ::testing::Values(DescriptionCase{"1", "c", 1, {"00Pin", "01Pin"}, {{"01Coil", 1, 1, "00Pin", "01Pin"}}},
                      DescriptionCase{"1,1",
                                      "c,c",
                                      2,
                                      {"00Pin", "01Pin", "02Pin"},
                                      {{"01Coil", 1, 1, "00Pin", "01Pin"}, {"02Coil", 1, 1, "01Pin", "02Pin"}}},
                      DescriptionCase{"1:2",
                                      "c:c",
                                      2,
                                      {"00Pin", "01Pin", "10Pin", "11Pin"},
                                      {{"01Coil", 1, 1, "00Pin", "01Pin"}, {"11Coil", 2, 1, "10Pin", "11Pin"}}},
                      DescriptionCase{"-1", "c", 1, {"00Pin", "01Pin"}, {{"01Coil", -1, -1, "00Pin", "01Pin"}}},
                      DescriptionCase{"1, 0 ,2",
                                      "c,c",
                                      2,
                                      {"00Pin", "01Pin", "02Pin"},
                                      {{"01Coil", 1, 1, "00Pin", "01Pin"}, {"02Coil", 2, 1, "01Pin", "02Pin"}}},
                      DescriptionCase{"0", "", 0, {}, {}},
                      // A segment without windings keeps its first pin; the walk over the
                      // windings still finds each winding's own pins.
                      DescriptionCase{"1:0:2.5e0x",
                                      "c::c",
                                      2,
                                      {"00Pin", "01Pin", "10Pin", "20Pin", "21Pin"},
                                      {{"01Coil", 1, 1, "00Pin", "01Pin"}, {"21Coil", 2.5, 1, "20Pin", "21Pin"}}},
                      DescriptionCase{"::, ,", "", 0, {}, {}}),
    tarnek_test::named_by([](const DescriptionCase& c) { return tarnek_test::spelled(c.description); }));

// The size each winding keeps: (size - segments + 1) / windings, with the
// size of the larger side (segments + 3 x windings - 1).
TEST(Transformer, WindingsKeepTheLengthOfTheLargerSide)
{
    // Primary "1:2" has 2 segments and 2 windings, so size 2 + 6 − 1 = 7. Secondary "1,1,1" has 1
    // segment and 3 windings, so size 1 + 9 − 1 = 9. With integer division, 9 gives 4 per primary
    // winding and 3 per secondary winding.
    PartCircuit c(item("Transformer", "T", {{"Primary", "1:2"}, {"Secondary", "1,1,1"}}));
    Transformer* t = c.get<Transformer>("T");
    // Sizes 7 and 9.
    EXPECT_EQ(t->primary().windings[0]->getSize(), (9 - 2 + 1) / 2);
    EXPECT_EQ(t->secondary().windings[2]->getSize(), (9 - 1 + 1) / 3);
}

TEST(Transformer, SameShapeKeepsPinsWiresAndWindingsAndRenewsTheTurns)
{
    // Both ends of the primary are wired to R, so the loop can check that the wires survive a
    // rebuild.
    PartCircuit c(item("Transformer", "T") + item("Resistor", "R") + wire("T-P00Pin", "R-lPin")
                  + wire("T-P01Pin", "R-rPin"));
    Transformer* t = c.get<Transformer>("T");
    const std::vector<Pin*> pins = t->primary().pins;
    const eCoil* winding = t->primary().windings[0].get();

    // Every one of these texts has the shape "c", so the pins, their wires and the same winding
    // object are kept.
    for (const char* text : {"2", " 2 ", "0,2", "2,0"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(c.set("T", "Primary", text));
        EXPECT_EQ(t->primary().pins, pins);
        ASSERT_EQ(t->primary().windings.size(), 1u);
        EXPECT_EQ(t->primary().windings[0].get(), winding);
        EXPECT_NE(pins[0]->getConnector(), nullptr);
        EXPECT_NE(pins[1]->getConnector(), nullptr);
    }
    // Only the turns are renewed: -3 gives polarity -1 and 9 H, and the part's pin list is
    // unchanged.
    ASSERT_TRUE(c.set("T", "Primary", "-3"));
    EXPECT_DOUBLE_EQ(winding->getTurns(), -3);
    EXPECT_EQ(winding->getPolarity(), -1);
    EXPECT_DOUBLE_EQ(winding->getInductance(), 9);
    EXPECT_EQ(pin_ids(t->getPins()), (std::vector<std::string>{"T-P00Pin", "T-P01Pin", "T-S00Pin", "T-S01Pin"}));
}

TEST(Transformer, NewShapeReplacesTheSidesPinsAndTheirWires)
{
    // One wire on the primary and one on the secondary, to show that only the changed side loses
    // its wires.
    PartCircuit c(item("Transformer", "T") + item("Resistor", "R") + wire("T-P00Pin", "R-lPin")
                  + wire("T-S00Pin", "R-rPin"));
    Transformer* t = c.get<Transformer>("T");
    Pin* resistorLeft = c.circuit()->getPin("R-lPin");
    Pin* resistorRight = c.circuit()->getPin("R-rPin");
    ASSERT_NE(resistorLeft->getConnector(), nullptr);

    // "1,1" has the shape "c,c", not "c", so the primary's pins are replaced.
    ASSERT_TRUE(c.set("T", "Primary", "1,1"));
    EXPECT_EQ(resistorLeft->getConnector(), nullptr);   // its wire went with the old pin
    EXPECT_NE(resistorRight->getConnector(), nullptr);  // the secondary kept its pins
    EXPECT_EQ(pin_ids(t->getPins()),
              (std::vector<std::string>{"T-P00Pin", "T-P01Pin", "T-P02Pin", "T-S00Pin", "T-S01Pin"}));
    EXPECT_EQ(t->primary().windings.size(), 2u);
    // The new pin is registered with the circuit under its id, and it is the same object the side
    // holds.
    EXPECT_EQ(c.circuit()->getPin("T-P02Pin"), t->primary().pins[2]);
    for (Pin* pin : t->primary().pins)
        EXPECT_EQ(pin->getConnector(), nullptr);
}

TEST(Transformer, AnEmptyDescriptionIsStoredAsABlankAndLeavesTheSideWithoutPins)
{
    PartCircuit c(item("Transformer", "T"));
    Transformer* t = c.get<Transformer>("T");
    // The empty text is accepted; the stored property reads " ", and the side gets no pins or
    // windings.
    ASSERT_TRUE(c.set("T", "Secondary", ""));
    EXPECT_EQ(c.prop("T", "Secondary"), " ");
    EXPECT_TRUE(t->secondary().pins.empty());
    EXPECT_TRUE(t->secondary().windings.empty());
    EXPECT_EQ(c.circuit()->getPin("T-S00Pin"), nullptr);
    // A description can be given again after a blank one, and the side gets its pins back.
    ASSERT_TRUE(c.set("T", "Secondary", "1"));
    EXPECT_EQ(pin_ids(t->secondary().pins), (std::vector<std::string>{"T-S00Pin", "T-S01Pin"}));
    EXPECT_EQ(t->secondary().windings.size(), 1u);
}

TEST(Transformer, CouplingCoefficientIsClampedSilently)
{
    PartCircuit c(item("Transformer", "T"));
    // The range is clamped to 0.0001 to 0.9999: anything above goes to the top and zero or below
    // to the bottom. set still returns true and logs nothing.
    const std::pair<const char*, double> cases[] = {{"1.5", 0.9999}, {"0", 0.0001}, {"-2", 0.0001}, {"0.5", 0.5}};
    for (const auto& [text, expected] : cases) {
        StderrCapture err;
        EXPECT_TRUE(c.set("T", "CoupCoeff", text));
        EXPECT_DOUBLE_EQ(c.value("T", "CoupCoeff"), expected) << text;
        EXPECT_EQ(err.text(), "");
    }
}

struct RefusalCase
{
    const char* property;
    std::string value;
    // The expected stderr text without its newline, which the test appends.
    std::string line;  // the whole log line
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.value << "\"";
}

class Refusals : public ::testing::TestWithParam<RefusalCase>
{
};

// A refused value changes nothing, does not stop the run, and is named in
// one line.
TEST_P(Refusals, LeaveEverythingAndTheRunAsTheyWere)
{
    const RefusalCase& r = GetParam();
    // A running, loaded circuit, three windows in, so the refusal is tested mid-run.
    PartCircuit c(loaded_transformer());
    Transformer* t = c.get<Transformer>("T-1");
    const std::vector<Pin*> pins = t->getPins();
    c.start();
    c.windows(3);
    const double before = primary_current(c);

    StderrCapture err;
    EXPECT_FALSE(c.set("T-1", r.property, r.value));
    EXPECT_EQ(err.text(), r.line + "\n");
    // The run is still running, the pins are the same objects, and every property reads its
    // default.
    EXPECT_EQ(c.sim()->simState(), Simulator::kRunning);
    EXPECT_EQ(t->getPins(), pins);
    EXPECT_EQ(c.prop("T-1", "Primary"), "1");
    EXPECT_EQ(c.prop("T-1", "Secondary"), "1");
    EXPECT_DOUBLE_EQ(c.value("T-1", "BaseInd"), 1.0);
    EXPECT_DOUBLE_EQ(c.value("T-1", "CoupCoeff"), 0.99);
    c.windows(1);
    // One more window still raises the primary current, so the run went on with its old matrix.
    EXPECT_GT(primary_current(c), before);  // still rising along the same curve
}

// A text that is not a number, inf and 1e999 are refused piece by piece. Ten comma-chained
// windings in segment 1 reach pin index 10, whose id collides with the first pin of segment 11. 65
// windings or 65 segments exceed the limit of 64. A base inductance of 0 or below and a nan
// coupling coefficient are refused too.
INSTANTIATE_TEST_SUITE_P(
    Transformer, Refusals,
    ::testing::Values(
        RefusalCase{"Primary", "1,x", "Error: T-1 Primary: \"1,x\" holds \"x\", which does not begin with a number"},
        RefusalCase{"Primary", "turns",
                    "Error: T-1 Primary: \"turns\" holds \"turns\", which does not begin with a number"},
        RefusalCase{"Secondary", "1:-.",
                    "Error: T-1 Secondary: \"1:-.\" holds \"-.\", which does not begin with a number"},
        RefusalCase{"Secondary", "inf",
                    "Error: T-1 Secondary: \"inf\" holds \"inf\", which does not begin with a number"},
        RefusalCase{"Secondary", "1e999", "Error: T-1 Secondary: \"1e999\" holds \"1e999\", which is out of range"},
        // Segment 1, winding 10 and segment 11, first pin.
        RefusalCase{"Secondary", "1:" + repeated("1", ",", 10) + ":" + repeated("1", ":", 10),
                    "Error: T-1 Secondary: \"1:" + repeated("1", ",", 10) + ":" + repeated("1", ":", 10)
                        + "\" would give two pins the id \"T-1-S110Pin\""},
        RefusalCase{"Primary", repeated("1", ",", 65),
                    "Error: T-1 Primary: \"" + repeated("1", ",", 65) + "\" has more than 64 windings"},
        RefusalCase{"Primary", "1" + repeated(":0", "", 64),
                    "Error: T-1 Primary: \"1" + repeated(":0", "", 64) + "\" has more than 64 segments"},
        RefusalCase{"BaseInd", "0", "Error: T-1 BaseInd: \"0\" is not above 0"},
        RefusalCase{"BaseInd", "-1", "Error: T-1 BaseInd: \"-1\" is not above 0"},
        RefusalCase{"CoupCoeff", "nan", "Error: T-1 CoupCoeff: \"nan\" is not a finite number"}),
    tarnek_test::named_by([](const RefusalCase& r) {
        // A long generated text is named by its start and its length.
        const std::string text =
            r.value.size() > 24 ? r.value.substr(0, 5) + " " + std::to_string(r.value.size()) + " chars" : r.value;
        // Long values are named by their first five characters and their length, e.g. "1,1,1 129
        // chars".
        return tarnek_test::test_name(r.property, tarnek_test::spelled(text));
    }));

TEST(Transformer, SixtyFourWindingsOrSegmentsAreTaken)
{
    PartCircuit c(item("Transformer", "T"));
    Transformer* t = c.get<Transformer>("T");
    // 64 comma-chained windings share their inner pins: 64 + 1 = 65 pins.
    ASSERT_TRUE(c.set("T", "Primary", repeated("1", ",", 64)));
    EXPECT_EQ(t->primary().pins.size(), 65u);
    // 64 segments of one winding each take two pins apiece, 128. With the 65 primary pins the part
    // has 193.
    ASSERT_TRUE(c.set("T", "Secondary", repeated("1", ":", 64)));
    EXPECT_EQ(t->secondary().pins.size(), 128u);
    EXPECT_EQ(t->getPins().size(), 193u);
}

// Called directly (as another component would), the setters refuse what
// the property layer would already have refused.
TEST(Transformer, SettersRefuseValuesThatAreNotFinite)
{
    PartCircuit c(item("Transformer", "T"));
    Transformer* t = c.get<Transformer>("T");
    StderrCapture err;
    // Each refusal logs one line and leaves the value unchanged, so three calls give three lines.
    EXPECT_FALSE(t->setCoupCoeff(std::nan("")));
    EXPECT_FALSE(t->setCoupCoeff(INFINITY));
    EXPECT_FALSE(t->setBaseInd(INFINITY));
    EXPECT_DOUBLE_EQ(t->getCoupCoeff(), 0.99);
    EXPECT_DOUBLE_EQ(t->getBaseInd(), 1.0);
    const std::string lines = err.text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
}

TEST(Transformer, AnEqualTextChangesNothingAndStopsNothing)
{
    PartCircuit c(loaded_transformer({{"Primary", "1,1"}}));
    c.start();
    // Every text equals the stored value, including "1,1" given at creation. set accepts each one
    // and the run keeps going.
    for (const auto& [property, value] :
         {std::pair{"Primary", "1,1"}, {"Secondary", "1"}, {"CoupCoeff", "0.99"}, {"BaseInd", "1"}}) {
        EXPECT_TRUE(c.set("T-1", property, value)) << property;
        EXPECT_EQ(c.sim()->simState(), Simulator::kRunning) << property;
    }
}

TEST(Transformer, AnyOtherChangeStopsTheRun)
{
    // "7" is clamped to 0.9999, which still differs from 0.99, so it stops the run like the
    // others. A fresh circuit per case keeps each stop separate.
    for (const auto& [property, value] : {std::pair{"Primary", "2"},
                                          {"Secondary", "1,1"},
                                          {"CoupCoeff", "0.5"},
                                          {"BaseInd", "2"},
                                          {"CoupCoeff", "7"}}) {
        PartCircuit c(loaded_transformer());
        c.start();
        c.windows(1);
        StdoutCapture out;
        EXPECT_TRUE(c.set("T-1", property, value)) << property;
        EXPECT_EQ(c.sim()->simState(), Simulator::kStopped) << property;
    }
}

// A = L^-1 x step with the step of 1 us.
struct MatrixCase
{
    const char* secondary;
    // The inductance matrix in H for the primary "1" followed by the secondary's windings. With
    // base 1 H, the diagonal holds turns squared and the rest holds k × turns_i × turns_j, signs
    // included.
    std::vector<std::vector<double>> inductance;
};

void PrintTo(const MatrixCase& c, std::ostream* os)
{
    *os << "Secondary \"" << c.secondary << "\"";
}

class AdmittanceMatrix : public ::testing::TestWithParam<MatrixCase>
{
};

// Takes l by value, since it is reduced in place. inv starts as the identity and ends as l's
// inverse, which is then scaled by the 1 us step.
std::vector<std::vector<double>> inverse_times_step(std::vector<std::vector<double>> l)
{
    const std::size_t n = l.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        inv[i][i] = 1;
    // Gauss-Jordan with partial pivoting: independent of the factorisation
    // under test.
    for (std::size_t col = 0; col < n; ++col) {
        // Partial pivoting picks the row with the largest magnitude in this column, to limit
        // rounding.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(l[r][col]) > std::fabs(l[pivot][col]))
                pivot = r;
        std::swap(l[col], l[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double p = l[col][col];
        for (std::size_t k = 0; k < n; ++k) {
            l[col][k] /= p;
            inv[col][k] /= p;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double f = l[r][col];
            for (std::size_t k = 0; k < n; ++k) {
                l[r][k] -= f * l[col][k];
                inv[r][k] -= f * inv[col][k];
            }
        }
    }
    for (auto& row : inv)
        for (double& value : row)
            value *= 1e-6;
    return inv;
}

TEST_P(AdmittanceMatrix, IsTheInverseInductanceTimesTheStep)
{
    const MatrixCase& m = GetParam();
    PartCircuit c(loaded_transformer({{"Secondary", m.secondary}}));
    Transformer* t = c.get<Transformer>("T-1");
    c.start();
    const auto expected = inverse_times_step(m.inductance);
    // Read after start, because the matrix is stamped at the start of a run.
    const auto& a = t->admittances();
    ASSERT_EQ(a.size(), expected.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), expected.size());
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_NEAR(a[i][j], expected[i][j], 1e-12 * std::fabs(expected[i][j])) << i << "," << j;
    }
    // Each winding's own conductance is its diagonal entry.
    const std::vector<eCoil*> windings = {t->primary().windings[0].get(), t->secondary().windings[0].get()};
    for (std::size_t i = 0; i < windings.size(); ++i)
        EXPECT_DOUBLE_EQ(windings[i]->getAdmit(), a[i][i]);
}

// The default coupling coefficient, matching CoupCoeff at creation.
constexpr double kK = 0.99;

INSTANTIATE_TEST_SUITE_P(
    Transformer, AdmittanceMatrix,
    ::testing::Values(MatrixCase{"1", {{1, kK}, {kK, 1}}}, MatrixCase{"2", {{1, 2 * kK}, {2 * kK, 4}}},
                      MatrixCase{"-1", {{1, -kK}, {-kK, 1}}},
                      // Windings of one side coupled like the others.
                      MatrixCase{"1,1", {{1, kK, kK}, {kK, 1, kK}, {kK, kK, 1}}},
                      MatrixCase{"1:-2", {{1, kK, -2 * kK}, {kK, 1, -2 * kK}, {-2 * kK, -2 * kK, 4}}}),
    tarnek_test::named_by([](const MatrixCase& c) { return tarnek_test::spelled(c.secondary); }));

TEST(Transformer, DefaultMatrixHasTheTextbookFigures)
{
    PartCircuit c(loaded_transformer());
    c.start();
    const auto& a = c.get<Transformer>("T-1")->admittances();
    EXPECT_NEAR(a[0][0], 5.0251e-5, 5e-10);
    EXPECT_NEAR(a[1][1], 5.0251e-5, 5e-10);
    EXPECT_NEAR(a[0][1], -4.9749e-5, 5e-10);
    EXPECT_NEAR(a[1][0], -4.9749e-5, 5e-10);
}

// A run with one winding on each side, then a second run after the
// secondary became "1,1", stamps a full 3 x 3 matrix; a later base
// inductance takes effect at the next start.
TEST(Transformer, EveryStartStampsTheMatrixAfresh)
{
    PartCircuit c(loaded_transformer());
    Transformer* t = c.get<Transformer>("T-1");
    c.start();
    c.windows(2);
    ASSERT_EQ(t->admittances().size(), 2u);
    // The set stops the run, so the next start restamps the matrix with three windings and a base
    // of 2 H, every entry of L doubled.
    ASSERT_TRUE(c.set("T-1", "Secondary", "1,1"));
    ASSERT_TRUE(c.set("T-1", "BaseInd", "2"));
    c.start();
    const auto expected = inverse_times_step({{2, 2 * kK, 2 * kK}, {2 * kK, 2, 2 * kK}, {2 * kK, 2 * kK, 2}});
    ASSERT_EQ(t->admittances().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(t->admittances()[i].size(), 3u);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(t->admittances()[i][j], expected[i][j], 1e-12 * std::fabs(expected[i][j]));
    }
}

TEST(Transformer, WindingCurrentsStartAtZeroInEveryRun)
{
    PartCircuit c(loaded_transformer());
    Transformer* t = c.get<Transformer>("T-1");
    c.start();
    // The first window's current is recorded to compare with the first window of the second run.
    c.windows(1);
    const double first = primary_current(c);
    c.windows(50);
    EXPECT_NE(t->primary().windings[0]->getWindingCurrent(), 0);
    c.stop();
    // Stopping and starting resets every winding current to zero, so the second run repeats the
    // first from rest.
    c.start();
    EXPECT_EQ(t->primary().windings[0]->getWindingCurrent(), 0);
    EXPECT_EQ(t->secondary().windings[0]->getWindingCurrent(), 0);
    c.windows(1);
    EXPECT_DOUBLE_EQ(primary_current(c), first);
}

// The default transformer, 5 V through 1 kOhm into the primary, 1 kOhm on
// the secondary, 1 us steps: the continuous solution from rest is
// i1 = 5 mA - 2.5 mA (e^(-t/1.99 ms) + e^(-t/10 us)) and, out of the
// secondary's first pin, i2 = 2.5 mA (e^(-t/1.99 ms) - e^(-t/10 us)). Once
// the fast mode has died out, backward Euler follows both within 1 % of
// their peak (the first solve is already a step: window n ends at
// t = (n + 1) us).
TEST(Transformer, CurrentsFollowTheCoupledWindingsSolution)
{
    PartCircuit c(loaded_transformer());
    c.start();
    for (int n = 1; n <= 2000; ++n) {
        c.windows(1);
        // Windows before 100 are skipped: at t = 101 us the fast term is e^(−10.1) ≈ 4e-5, well
        // under the 1 % tolerance.
        if (n < 100)
            continue;
        const double t = (n + 1) * 1e-6;
        const double slow = std::exp(-t / 1.99e-3);
        const double fast = std::exp(-t / 1e-5);
        // The tolerance is 1 % of each current's peak: 5 mA for the primary and 2.5 mA for the
        // secondary.
        ASSERT_NEAR(primary_current(c), 5e-3 - 2.5e-3 * (slow + fast), 0.01 * 5e-3) << "window " << n;
        ASSERT_NEAR(secondary_current(c), 2.5e-3 * (slow - fast), 0.01 * 2.5e-3) << "window " << n;
    }
}

class SingularWindings : public ::testing::TestWithParam<const char*>
{
};

// A winding whose inductance is 0 or infinite: one line at the start, no
// winding stamped, no current anywhere, nothing that is not finite in the
// solve, and the step event still comes.
TEST_P(SingularWindings, LeaveTheWindingsOpenForTheRun)
{
    // A single line is logged at start. Unlike the text "0", which leaves no winding, these texts
    // keep a winding whose inductance makes the matrix singular: zero turns give 0 H, 1e-200
    // squared underflows to 0, and 1e200 squared overflows to infinity.
    PartCircuit c(loaded_transformer({{"Secondary", GetParam()}}));
    Transformer* t = c.get<Transformer>("T-1");
    StderrCapture err;
    c.start();
    EXPECT_EQ(err.text(),
              "Error: T-1: the inductance matrix of its windings is singular or not finite; the windings "
              "stay open in this run\n");
    EXPECT_TRUE(t->admittances().empty());
    c.windows(5);
    // A nonzero event time shows the element still schedules its step event with no matrix
    // stamped.
    EXPECT_NE(t->eElement::getEventTime(), 0u);
    // R-1's right end at the rail's 5 V means no current flows through it, so the primary is open.
    EXPECT_NEAR(c.volt("R-1-rPin"), 5.0, 1e-6);
    EXPECT_NEAR(primary_current(c), 0.0, 1e-9);
    EXPECT_NEAR(secondary_current(c), 0.0, 1e-12);
    for (const eNode* node : c.sim()->getNodeList())
        EXPECT_TRUE(std::isfinite(node->getVolt())) << node->getId();
}

INSTANTIATE_TEST_SUITE_P(Transformer, SingularWindings,
                         // Zero turns, and turns whose inductance is 0 or infinite.
                         ::testing::Values("0.0", "-0", "1:0.0", "1e-200", "1e200"),
                         tarnek_test::named_by(&tarnek_test::spelled));

TEST(Transformer, WithoutWindingsTheEventStillComesEveryStep)
{
    // "0" and a blank leave no winding and no pin on either side.
    PartCircuit c(loaded_transformer({{"Primary", "0"}, {"Secondary", " "}}));
    Transformer* t = c.get<Transformer>("T-1");
    EXPECT_TRUE(t->getPins().empty());
    c.start();
    EXPECT_TRUE(t->admittances().empty());
    for (int n = 0; n < 3; ++n) {
        const std::uint64_t due = t->eElement::getEventTime();
        // Each due time is one step (1000000 units of sim time) after the current time, and every
        // window moves it one step further.
        EXPECT_EQ(due, c.sim()->getSimTime() + 1000000);
        c.windows(1);
        EXPECT_EQ(t->eElement::getEventTime(), due + 1000000);
    }
}

}  // namespace
