// The diode and the zener diode: defaults, model choice and option lists,
// ignored, clamped and refused values, the older "Zener_Volt" attribute,
// links, and the operating points of forward and breakdown circuits against
// the junction equation solved exactly.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/Diode.h"
#include "components/active/Zener.h"
#include "components/common/PartCircuit.h"
#include "kernel/DiodeModel.h"
#include "kernel/eNode.h"

namespace {

using namespace part_test;
using active_test::Junction;
using active_test::kDefaultIs;
using active_test::kVt;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

constexpr double kDefaultThreshold = 0.6347668814648392;

// A rail through `ohms` into the diode; `reversed` puts the cathode on the
// resistor and the anode on ground (a zener regulating).
std::string rail_diode(const std::string& type, const std::string& volts, bool reversed, const Attributes& diode = {},
                       const std::string& ohms = "1 k")
{
    const std::string parts = item("Rail", "Rail-1", {{"Voltage", volts}}) + item("Ground", "Ground-1")
                              + item("Resistor", "R-1", {{"Resistance", ohms}}) + item(type, "D-1", diode)
                              + wire("Rail-1-outnod", "R-1-lPin");
    if (reversed)
        return parts + wire("R-1-rPin", "D-1-rPin") + wire("D-1-lPin", "Ground-1-Gnd");
    return parts + wire("R-1-rPin", "D-1-lPin") + wire("D-1-rPin", "Ground-1-Gnd");
}

// The junction stops re-linearising once it moves less than 10 mV in a
// pass; what the last step leaves is within 2 mV of the exact solution.
constexpr double kJunctionTolerance = 2e-3;

struct DefaultCase
{
    const char* type;
    const char* model;
    double breakdown;
};

void PrintTo(const DefaultCase& c, std::ostream* os)
{
    *os << c.type;
}

class DiodeDefaults : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(DiodeDefaults, ReadBackOfANewDevice)
{
    const DefaultCase& d = GetParam();
    PartCircuit c(item(d.type, "D-1"));
    Diode* diode = c.get<Diode>("D-1");
    ASSERT_NE(diode, nullptr);
    EXPECT_EQ(c.prop("D-1", "Model"), d.model);
    EXPECT_NEAR(c.value("D-1", "Threshold"), kDefaultThreshold, 1e-12);
    EXPECT_DOUBLE_EQ(c.value("D-1", "MaxCurrent"), 1);
    EXPECT_DOUBLE_EQ(c.value("D-1", "Resistance"), 0.05);
    EXPECT_DOUBLE_EQ(c.value("D-1", "BrkDownV"), d.breakdown);
    EXPECT_DOUBLE_EQ(c.value("D-1", "SatCurrent"), kDefaultIs);
    EXPECT_EQ(c.prop("D-1", "SatCurrent"), "171.435 nA");
    EXPECT_DOUBLE_EQ(c.value("D-1", "EmCoef"), 2);
    EXPECT_EQ(c.prop("D-1", "Link"), "");
    EXPECT_TRUE(diode->linker);

    ASSERT_EQ(diode->getPins().size(), 2u);
    EXPECT_EQ(diode->getPins()[0]->getId(), "D-1-lPin");
    EXPECT_EQ(diode->getPins()[1]->getId(), "D-1-rPin");
    EXPECT_EQ(diode->getEpin(0), diode->getPins()[0]);
    EXPECT_EQ(diode->getSeriesResistor()->getEpin(0), diode->getEpin(2));
    EXPECT_EQ(diode->getSeriesResistor()->getEpin(1), diode->getPins()[1]);
    EXPECT_EQ(diode->getSeriesResistor()->getId(), "D-1-resistor");

    const std::vector<std::string> names = std::string(d.type) == "Zener" ? zener_model_names() : diode_model_names();
    EXPECT_EQ(diode->getEnumValues("Model"), names);
    EXPECT_EQ(diode->getEnumTexts("Model"), names);
    EXPECT_NE(std::find(names.begin(), names.end(), d.model), names.end());
}

INSTANTIATE_TEST_SUITE_P(Diode, DiodeDefaults,
                         ::testing::Values(DefaultCase{"Diode", "Diode Default", 0},
                                           DefaultCase{"Zener", "Zener Default", 5.6}),
                         tarnek_test::named_by(&DefaultCase::type));

INSTANTIATE_TEST_SUITE_P(
    Diode, PropertyUpdates,
    ::testing::Combine(
        ::testing::Values("Diode", "Zener"),
        ::testing::Values(UpdateCase{"ThresholdTinyIgnored", "Threshold", "0.005", true, kDefaultThreshold, ""},
                          UpdateCase{"ThresholdStored", "Threshold", "0.7", true, 0.7, ""},
                          // A threshold whose saturation current would be 0.
                          UpdateCase{"ThresholdHighRefused", "Threshold", "200", false, kDefaultThreshold,
                                     "Error: Part-1 Threshold: \"200\" gives no usable junction\n"},
                          UpdateCase{"SatCurrentInNanoamperes", "SatCurrent", "10", true, 10e-9, ""},
                          UpdateCase{"SatCurrentWithItsOwnUnit", "SatCurrent", "2 uA", true, 2e-6, ""},
                          UpdateCase{"SatCurrentZeroIgnored", "SatCurrent", "0", true, kDefaultIs, ""},
                          UpdateCase{"SatCurrentNegativeIgnored", "SatCurrent", "-3", true, kDefaultIs, ""},
                          UpdateCase{"SatCurrentNotFinite", "SatCurrent", "inf", false, kDefaultIs,
                                     "Error: Part-1 SatCurrent: \"inf\" is not a finite number\n"},
                          UpdateCase{"EmCoefStored", "EmCoef", "1.5", true, 1.5, ""},
                          UpdateCase{"EmCoefTinyIgnored", "EmCoef", "0.001", true, 2, ""},
                          UpdateCase{"BreakdownByMagnitude", "BrkDownV", "-5.1", true, 5.1, ""},
                          UpdateCase{"ResistanceStored", "Resistance", "10", true, 10, ""},
                          UpdateCase{"ResistanceZeroFloor", "Resistance", "0", true, 1e-12, ""},
                          UpdateCase{"ResistanceNoNumberKept", "Resistance", "abc", false, 0.05,
                                     "Error converting abc"},
                          UpdateCase{"MaxCurrentStored", "MaxCurrent", "0.2", true, 0.2, ""})),
    active_test::update_name);

// With its breakdown voltage a zener has a knee only below 5 mA of
// saturation current: thresholds and saturation currents beyond it are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Zener, PropertyUpdates,
    ::testing::Combine(
        ::testing::Values("Zener"),
        ::testing::Values(UpdateCase{"ThresholdLowRefused", "Threshold", "0.02", false, kDefaultThreshold,
                                     "Error: Part-1 Threshold: \"0.02\" gives no usable junction\n"},
                          UpdateCase{"SatCurrentSixMilliampsRefused", "SatCurrent", "6 mA", false, kDefaultIs,
                                     "Error: Part-1 SatCurrent: \"0.006\" gives no usable junction\n"})),
    active_test::update_name);

// A threshold derives the saturation current: the forward voltage shown is
// the one given.
TEST(Diode, ThresholdDerivesTheSaturationCurrent)
{
    PartCircuit c(item("Diode", "D-1"));
    ASSERT_TRUE(c.set("D-1", "Threshold", "0.6"));
    const double nvt = 2 * kVt;
    EXPECT_NEAR(c.value("D-1", "SatCurrent"), nvt / (std::sqrt(2.0) * std::exp(0.6 / nvt)), 1e-20);
    EXPECT_NEAR(c.value("D-1", "Threshold"), 0.6, 1e-12);
}

TEST(Diode, ModelChoiceSetsOrKeepsTheParameters)
{
    PartCircuit c(item("Zener", "D-1", {{"Resistance", "10"}, {"EmCoef", "1.5"}}));
    ASSERT_DOUBLE_EQ(c.value("D-1", "Resistance"), 10);

    // "Custom" and a name in no table change nothing but the name.
    for (const char* name : {"Custom", "No Such Model"}) {
        ASSERT_TRUE(c.set("D-1", "Model", name));
        EXPECT_EQ(c.prop("D-1", "Model"), name);
        EXPECT_DOUBLE_EQ(c.value("D-1", "EmCoef"), 1.5);
        EXPECT_DOUBLE_EQ(c.value("D-1", "Resistance"), 10);
        EXPECT_DOUBLE_EQ(c.value("D-1", "BrkDownV"), 5.6);
    }
    // A zener given the diode's model loses its breakdown; the model's
    // resistance goes to the series resistor.
    ASSERT_TRUE(c.set("D-1", "Model", "Diode Default"));
    EXPECT_DOUBLE_EQ(c.value("D-1", "BrkDownV"), 0);
    EXPECT_DOUBLE_EQ(c.value("D-1", "EmCoef"), 2);
    EXPECT_DOUBLE_EQ(c.value("D-1", "Resistance"), 0.05);
    EXPECT_DOUBLE_EQ(c.get<Diode>("D-1")->getSeriesResistor()->getRes(), 0.05);
    // Any table's entry may be chosen, whatever the option list offers.
    ASSERT_TRUE(c.set("D-1", "Model", "Zener Default"));
    EXPECT_DOUBLE_EQ(c.value("D-1", "BrkDownV"), 5.6);
}

struct ZenerVoltCase
{
    const char* type;
    const char* text;
    double breakdown;
    const char* refusal;  // the reason of the refusal line ("" for none)
};

void PrintTo(const ZenerVoltCase& c, std::ostream* os)
{
    *os << c.type << " Zener_Volt \"" << c.text << "\"";
}

class ZenerVolt : public ::testing::TestWithParam<ZenerVoltCase>
{
};

// The older attribute in a circuit text: the number it begins with, by
// magnitude; a text that begins with no number is logged and changes
// nothing, and the item is made with its other attributes.
TEST_P(ZenerVolt, ReadFromACircuitText)
{
    const ZenerVoltCase& z = GetParam();
    StderrCapture err;
    PartCircuit c(item(z.type, "D-1", {{"Zener_Volt", z.text}, {"Link", "C-9"}}) + item("Capacitor", "C-9"));
    ASSERT_NE(c.get<Diode>("D-1"), nullptr);
    EXPECT_DOUBLE_EQ(c.value("D-1", "BrkDownV"), z.breakdown);
    EXPECT_EQ(c.prop("D-1", "Link"), "C-9,");
    const bool refused = *z.refusal != '\0';
    const std::string line = "Error: D-1 Zener_Volt: \"" + std::string(z.text) + "\" " + z.refusal + "\n";
    const std::size_t at = c.loadErrors().find(line);
    EXPECT_EQ(at != std::string::npos, refused) << c.loadErrors();
    if (refused) {
        EXPECT_EQ(c.loadErrors().find(line, at + 1), std::string::npos) << "logged more than once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Diode, ZenerVolt,
    ::testing::Values(ZenerVoltCase{"Diode", "-4.7", 4.7, ""}, ZenerVoltCase{"Zener", "-4.7", 4.7, ""},
                      ZenerVoltCase{"Zener", " 3.3 V", 3.3, ""},
                      ZenerVoltCase{"Zener", "abc", 5.6, "does not begin with a number"},
                      ZenerVoltCase{"Diode", "abc", 0, "does not begin with a number"},
                      ZenerVoltCase{"Zener", "1e999", 5.6, "is not a finite number"},
                      ZenerVoltCase{"Zener", "nan", 5.6, "is not a finite number"}),
    tarnek_test::named_by([](const ZenerVoltCase& z) { return tarnek_test::test_name(z.type, z.text); }));

TEST(Diode, LinkAndLinksBothNameTheDrivenComponents)
{
    for (const char* spelling : {"Link", "Links"}) {
        PartCircuit c(item("Diode", "D-1", {{spelling, "C-9"}}) + item("Capacitor", "C-9"));
        EXPECT_EQ(c.prop("D-1", "Link"), "C-9,") << spelling;
        ASSERT_EQ(c.get<Diode>("D-1")->getLinked().size(), 1u);
    }
}

// Records the values a driver pushes, and whether the diode had settled
// when it pushed them.
class LinkRecorder : public Component
{
public:
    LinkRecorder(const std::string& id, const Diode* diode) : Component("Recorder", id), diode(diode) {}
    void setLinkedValue(double value, int index) override
    {
        values.push_back(value);
        settled.push_back(diode->isConverged() && index == 0);
    }
    const Diode* diode;
    std::vector<double> values;
    std::vector<bool> settled;
};

TEST(Diode, LinkedComponentsGetTheCurrentOfSettledEvaluationsOnly)
{
    PartCircuit c(rail_diode("Diode", "5", false));
    Diode* diode = c.get<Diode>("D-1");
    LinkRecorder recorder("Rec-1", diode);
    diode->linkComponent(&recorder);
    c.start();
    c.windows(3);
    ASSERT_FALSE(recorder.values.empty());
    for (std::size_t i = 0; i < recorder.values.size(); ++i)
        EXPECT_TRUE(recorder.settled[i]) << "push " << i;
    const double across = Junction{}.across(5, 1000, false);
    EXPECT_NEAR(recorder.values.back(), (5 - c.volt("D-1-lPin")) / 1000, 1e-9);
    EXPECT_NEAR(recorder.values.back(), (5 - across) / 1000, 1e-6);
    diode->linkComponent(&recorder);  // unlinked again before it goes
}

struct PointCase
{
    const char* name;
    const char* type;
    const char* volts;
    bool reversed;
    Junction junction;
};

void PrintTo(const PointCase& p, std::ostream* os)
{
    *os << p.name;
}

class DiodePoints : public ::testing::TestWithParam<PointCase>
{
};

TEST_P(DiodePoints, VoltageAcrossFollowsTheJunction)
{
    const PointCase& p = GetParam();
    PartCircuit c(rail_diode(p.type, p.volts, p.reversed));
    c.start();
    c.windows(3);
    const double across = p.reversed ? c.volt("D-1-rPin") : c.volt("D-1-lPin");
    EXPECT_NEAR(across, p.junction.across(std::stod(p.volts), 1000, p.reversed), kJunctionTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Diode, DiodePoints,
    ::testing::Values(PointCase{"ForwardFrom5V", "Diode", "5", false, Junction{}},
                      PointCase{"ZenerForwardFrom5V", "Zener", "5", false, Junction{kDefaultIs, 2, 5.6, 0.05}},
                      PointCase{"ZenerRegulatesFrom12V", "Zener", "12", true, Junction{kDefaultIs, 2, 5.6, 0.05}},
                      PointCase{"ZenerRegulatesFrom20V", "Zener", "20", true, Junction{kDefaultIs, 2, 5.6, 0.05}},
                      PointCase{"ZenerBelowBreakdownBlocks", "Zener", "3", true, Junction{kDefaultIs, 2, 5.6, 0.05}},
                      PointCase{"DiodeReversedBlocks", "Diode", "12", true, Junction{}}),
    tarnek_test::named_by(&PointCase::name));

// The saturation current that puts the forward critical voltage at `volts`
// (emission coefficient 2).
double is_for_threshold(double volts)
{
    const double nvt = 2 * kVt;
    return nvt / (std::sqrt(2.0) * std::exp(volts / nvt));
}

struct Update
{
    const char* property;
    const char* text;
    bool answer;
};

struct LargeIsCase
{
    const char* name;
    const char* type;
    std::vector<Update> updates;  // sent in order before the start
    const char* logLine;          // a text the error stream must hold ("" for none)
    Junction junction;            // what the diode is afterwards
};

void PrintTo(const LargeIsCase& l, std::ostream* os)
{
    *os << l.name;
}

class LargeSaturationCurrents : public ::testing::TestWithParam<LargeIsCase>
{
};

// 5 V through 1 kOhm: the forward voltage of the junction the updates left.
TEST_P(LargeSaturationCurrents, WithoutBreakdownTheyReachTheJunction)
{
    const LargeIsCase& l = GetParam();
    PartCircuit c(rail_diode(l.type, "5", false));
    {
        StderrCapture err;
        for (const Update& u : l.updates)
            EXPECT_EQ(c.set("D-1", u.property, u.text), u.answer) << u.property << " " << u.text;
        if (*l.logLine == '\0')
            EXPECT_EQ(err.text(), "");
        else
            EXPECT_NE(err.text().find(l.logLine), std::string::npos) << err.text();
    }
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("D-1-lPin"), l.junction.across(5, 1000, false), kJunctionTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Diode, LargeSaturationCurrents,
    ::testing::Values(
        LargeIsCase{"Threshold50mV", "Diode", {{"Threshold", "0.05", true}}, "", Junction{is_for_threshold(0.05)}},
        LargeIsCase{"Threshold100mV", "Diode", {{"Threshold", "0.10", true}}, "", Junction{is_for_threshold(0.10)}},
        LargeIsCase{"SatCurrent10mA", "Diode", {{"SatCurrent", "10 mA", true}}, "", Junction{0.01}},
        LargeIsCase{"ZenerRefuses10mA",
                    "Zener",
                    {{"SatCurrent", "10 mA", false}},
                    "Error: D-1 SatCurrent: \"0.01\" gives no usable junction\n",
                    Junction{kDefaultIs, 2, 5.6, 0.05}},
        LargeIsCase{"BreakdownOn10mARefused",
                    "Diode",
                    {{"SatCurrent", "10 mA", true}, {"BrkDownV", "5", false}},
                    "Error: D-1 BrkDownV: \"5\" gives no usable junction\n",
                    Junction{0.01}}),
    tarnek_test::named_by(&LargeIsCase::name));

// Parameter changes during a run wait for the next window; the series
// resistance and a model choice re-stamp at once. Each start makes one new
// mid node, and the previous one is gone.
TEST(Diode, ChangesDuringARunApplyAtTheNextWindow)
{
    const Junction zener33{kDefaultIs, 2, 3.3, 0.05};
    const Junction plain{};
    const Junction zenerBehind100{kDefaultIs, 2, 5.6, 100};
    PartCircuit c(rail_diode("Zener", "12", true));
    c.start();
    c.windows(3);
    const double regulated = c.volt("D-1-rPin");

    ASSERT_TRUE(c.set("D-1", "BrkDownV", "3.3"));
    EXPECT_EQ(c.volt("D-1-rPin"), regulated);
    c.windows(3);
    EXPECT_NEAR(c.volt("D-1-rPin"), zener33.across(12, 1000, true), kJunctionTolerance);

    ASSERT_TRUE(c.set("D-1", "Model", "Diode Default"));
    c.windows(3);
    EXPECT_NEAR(c.volt("D-1-rPin"), plain.across(12, 1000, true), kJunctionTolerance);

    ASSERT_TRUE(c.set("D-1", "Model", "Zener Default"));
    c.windows(3);
    ASSERT_TRUE(c.set("D-1", "Resistance", "100"));
    c.windows(3);
    EXPECT_NEAR(c.volt("D-1-rPin"), zenerBehind100.across(12, 1000, true), kJunctionTolerance);
}

// A full-wave bridge of four diodes feeding 1 kOhm: either polarity of the
// source reaches the load through two junctions in series, in the same
// direction.
TEST(Diode, BridgeRectifiesBothPolarities)
{
    std::string text = item("Rail", "Source", {{"Voltage", "10"}}) + item("Ground", "Ground-1")
                       + item("Resistor", "Load", {{"Resistance", "1 k"}});
    for (const char* node : {"Node-1", "Node-2", "Node-3", "Node-4"})
        text += item("Node", node, {{"Num", "3"}});
    for (const char* d : {"D-1", "D-2", "D-3", "D-4"})
        text += item("Diode", d);
    text += wire("Source-outnod", "Node-3-0") + wire("Node-3-1", "D-1-lPin") + wire("Node-3-2", "D-3-rPin")
            + wire("Ground-1-Gnd", "Node-4-0") + wire("Node-4-1", "D-2-lPin") + wire("Node-4-2", "D-4-rPin")
            + wire("D-1-rPin", "Node-1-0") + wire("D-2-rPin", "Node-1-1") + wire("Node-1-2", "Load-lPin")
            + wire("D-3-lPin", "Node-2-0") + wire("D-4-lPin", "Node-2-1") + wire("Node-2-2", "Load-rPin");
    PartCircuit c(text);
    const Junction junction;
    // Two junctions and their series resistors in series with 1 kOhm.
    const double vd = active_test::bisect(
        [&](double v) { return (10 - 2 * (v + junction.current(v) * junction.rs)) / 1000 - junction.current(v); }, 0,
        10);
    const double load = 1000 * junction.current(vd);
    c.start();
    for (const char* volts : {"10", "-10", "10"}) {
        ASSERT_TRUE(c.set("Source", "Voltage", volts));
        c.windows(3);
        EXPECT_NEAR(c.volt("Load-lPin") - c.volt("Load-rPin"), load, 2 * kJunctionTolerance) << volts;
    }
}

TEST(Diode, EachStartMakesOneMidNode)
{
    PartCircuit c(rail_diode("Diode", "5", false));
    Diode* diode = c.get<Diode>("D-1");
    for (int run = 0; run < 3; ++run) {
        c.start();
        c.windows(1);
        int midNodes = 0;
        for (eNode* node : c.sim()->getNodeList())
            midNodes += node->getId() == "D-1-mideNode" ? 1 : 0;
        EXPECT_EQ(midNodes, 1);
        EXPECT_EQ(diode->getEpin(1)->getNode(), diode->getMidNode());
        EXPECT_EQ(diode->getEpin(2)->getNode(), diode->getMidNode());
        c.stop();
    }
}

TEST(Diode, AnUnwiredAnodeCarriesNoCurrent)
{
    PartCircuit c(item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Resistor", "R-1", {{"Resistance", "1 k"}})
                  + item("Diode", "D-1") + wire("Rail-1-outnod", "R-1-lPin") + wire("R-1-rPin", "D-1-rPin"));
    c.start();
    c.windows(3);
    EXPECT_NEAR(c.volt("D-1-rPin"), 5, 1e-9);
    EXPECT_EQ(c.get<Diode>("D-1")->getSeriesResistor()->computeCurrent(), 0.0);
}

}  // namespace
