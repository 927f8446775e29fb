// The junction diode element: derived values of its models, the single
// setters and what they refuse, model selection, the Newton step with its
// limiting, and operating points reached through the kernel's settle loop.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "SemiDoubles.h"
#include "common/TestNames.h"
#include "kernel/eDiode.h"

namespace {

constexpr double kVt = 0.025865;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The diode with its inner values in view, and a record of the series
// resistance a model hands to setResSafe (as the diode component keeps its
// own series resistor).
class DiodeProbe : public eDiode
{
public:
    using eDiode::eDiode;
    void setResSafe(double r) override { seriesRes.push_back(r); }
    double vScaledValue() const { return vScaled; }
    double gMinValue() const { return gMin; }
    double brkKneeValue() const { return brkKnee; }
    double lastVdValue() const { return lastVd; }
    void setLastVd(double v) { lastVd = v; }
    double junctionCurrent() const { return current; }
    std::vector<double> seriesRes;
};

// A diode between two free nodes, stamped, with the voltage across it set.
struct DiodeBench
{
    explicit DiodeBench(const std::string& model)
    {
        diode.setModel(model);
        diode.setEpin(0, nodes.pin("A", 0));
        diode.setEpin(1, nodes.pin("K", 0));
        diode.stamp();
    }
    void apply(double vd)
    {
        FreeNodes::set(diode.getEpin(0), vd);
        diode.voltChanged();
    }
    FreeNodes nodes;
    DiodeProbe diode{"D1"};
};

TEST(DiodeElement, NewElementStartsOnTheDefaultDiode)
{
    DiodeProbe d("D1");
    EXPECT_EQ(d.getModel(), "Diode Default");
    EXPECT_DOUBLE_EQ(d.getSatCur(), 171.4352819281e-9);
    EXPECT_DOUBLE_EQ(d.getEmCoef(), 2.0);
    EXPECT_EQ(d.getBrkDownV(), 0);
    EXPECT_DOUBLE_EQ(d.getThreshold(), 0.6347668814648392);
    EXPECT_EQ(d.getMaxCur(), 1.0);
    EXPECT_TRUE(d.isConverged());
}

struct ModelValues
{
    const char* model;
    double satCur;
    double emCoef;
    double brkDownV;
    double vScaled;
    double threshold;
    double gMin;
    double resist;
};

void PrintTo(const ModelValues& c, std::ostream* os)
{
    *os << c.model;
}

class DiodeModelValuesTest : public ::testing::TestWithParam<ModelValues>
{
};

// The built-in models and their derived values: critical voltage
// N Vt ln(N Vt / (sqrt 2 Is)) and the floor 0.01 Is.
TEST_P(DiodeModelValuesTest, BuiltInModelGivesItsDerivedValues)
{
    const ModelValues& c = GetParam();
    DiodeProbe d("D1");
    d.setModel(c.model);
    EXPECT_EQ(d.getModel(), c.model);
    EXPECT_NEAR(d.getSatCur(), c.satCur, c.satCur * 1e-12);
    EXPECT_DOUBLE_EQ(d.getEmCoef(), c.emCoef);
    EXPECT_DOUBLE_EQ(d.getBrkDownV(), c.brkDownV);
    EXPECT_NEAR(d.vScaledValue(), c.vScaled, 1e-12);
    EXPECT_NEAR(d.getThreshold(), c.threshold, 1e-9);
    EXPECT_NEAR(d.gMinValue(), c.gMin, c.gMin * 1e-9);
    ASSERT_EQ(d.seriesRes.size(), 1u);
    EXPECT_DOUBLE_EQ(d.seriesRes[0], c.resist);
}

INSTANTIATE_TEST_SUITE_P(Models, DiodeModelValuesTest,
                         ::testing::Values(ModelValues{"Diode Default", 171.4352819281e-9, 2.0, 0, 0.05173,
                                                       0.6347668814648392, 1.714352819281e-9, 0.05},
                                           ModelValues{"Zener Default", 171.4352819281e-9, 2.0, 5.6, 0.05173,
                                                       0.6347668814648392, 1.714352819281e-9, 0.05},
                                           // 3.73 x 0.025865 x ln(0.09647645 / (sqrt 2 x 9.32e-11))
                                           ModelValues{"RGY Default", 0.0932e-9, 3.73, 0, 0.09647645,
                                                       1.9692043093077758, 0.932e-12, 0.042}),
                         tarnek_test::named_by(&ModelValues::model));

// At the breakdown voltage the breakdown exponential equals 0.005/Is - 1,
// so the reverse current is 5 mA.
TEST(DiodeElement, ZenerCarriesFiveMilliampsAtItsBreakdownVoltage)
{
    DiodeBench bench("Zener Default");
    bench.diode.setLastVd(-5.6);  // settled there: no limiting
    bench.apply(-5.6);
    EXPECT_NEAR(bench.diode.junctionCurrent(), -5e-3, 1e-12);
}

TEST(DiodeElement, WithoutBreakdownVoltageReverseCurrentIsTheSaturationCurrent)
{
    DiodeBench bench("Diode Default");
    bench.diode.setLastVd(-30);
    bench.apply(-30);
    EXPECT_NEAR(bench.diode.junctionCurrent(), -171.4352819281e-9, 1e-18);
}

struct LimitCase
{
    const char* name;
    const char* model;
    double lastVd;
    double vd;
    double expected;  // lastVd after the step
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiodeLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(DiodeLimitTest, JunctionVoltageIsLimited)
{
    const LimitCase& c = GetParam();
    DiodeBench bench(c.model);
    bench.diode.setLastVd(c.lastVd);
    bench.apply(c.vd);
    EXPECT_NEAR(bench.diode.lastVdValue(), c.expected, 1e-12);
    EXPECT_FALSE(bench.diode.isConverged());
}

// Diode Default: vScaled 0.05173, threshold 0.6347668814648392.
// Zener Default: knee = 5.6 - Vt ln(0.005/Is - 1), brkThreshold = Vt ln(Vt / (sqrt2 Is)).
const double kKnee = 5.6 - kVt * std::log(0.005 / 171.4352819281e-9 - 1);
INSTANTIATE_TEST_SUITE_P(
    Cases, DiodeLimitTest,
    ::testing::Values(
        // First step after stamp: from 0, a forward jump is taken as vScaled ln(vd / vScaled).
        LimitCase{"forwardFromZero", "Diode Default", 0, 2.0, 0.05173 * std::log(2.0 / 0.05173)},
        LimitCase{"forwardFromPositive", "Diode Default", 0.5, 1.5, 0.5 + 0.05173 * std::log(1.0 / 0.05173 + 1)},
        // Small moves and voltages below the threshold are taken as they are.
        LimitCase{"smallForwardMove", "Diode Default", 0.6, 0.65, 0.65},
        LimitCase{"belowThreshold", "Diode Default", 0, 0.6, 0.6},
        LimitCase{"reverseWithoutBreakdown", "Diode Default", 0, -20, -20},
        // Reverse limiting around the knee of a zener.
        LimitCase{"reverseFromZero", "Zener Default", 0, -10, -(kKnee + kVt * std::log((10 - kKnee) / kVt))},
        LimitCase{"reverseFromBreakdown", "Zener Default", -5.6, -7.0,
                  -(kKnee + (5.6 - kKnee) + kVt * std::log(1.4 / kVt + 1))},
        LimitCase{"reverseBelowKnee", "Zener Default", 0, -3.0, -3.0}),
    tarnek_test::named_by(&LimitCase::name));

// A step settles when the junction voltage moved by less than 10 mV since the
// last stamped value; the first step after stamp always recomputes.
TEST(DiodeElement, SettlesOnlyOnMovesBelowTenMillivolts)
{
    DiodeBench bench("Diode Default");
    bench.apply(0);  // choosing the model raised `changed`
    EXPECT_FALSE(bench.diode.isConverged());
    EXPECT_NEAR(bench.diode.nlStep, 0.01, 1e-15);
    bench.apply(0.009);
    EXPECT_TRUE(bench.diode.isConverged());
    EXPECT_EQ(bench.diode.nlStep, 0);
    bench.apply(0.011);
    EXPECT_FALSE(bench.diode.isConverged());
    // A parameter change forces a full step even without a move.
    bench.diode.setEmCoef(1.5);
    bench.apply(0.011);
    EXPECT_FALSE(bench.diode.isConverged());
}

struct SetterCase
{
    const char* name;
    std::function<void(eDiode&)> set;
    double satCur;  // expected afterwards
    double emCoef;
    double brkDownV;
};

void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiodeSetterTest : public ::testing::TestWithParam<SetterCase>
{
};

// Out-of-range values are ignored, and so is anything that would make a
// derived value infinite or NaN (the old parameters stay).
TEST_P(DiodeSetterTest, SetterKeepsOrChangesTheParameters)
{
    const SetterCase& c = GetParam();
    DiodeProbe d("D1");
    d.setModel("Zener Default");
    c.set(d);
    EXPECT_NEAR(d.getSatCur(), c.satCur, c.satCur * 1e-12);
    EXPECT_DOUBLE_EQ(d.getEmCoef(), c.emCoef);
    EXPECT_DOUBLE_EQ(d.getBrkDownV(), c.brkDownV);
    EXPECT_TRUE(std::isfinite(d.getThreshold()));
    EXPECT_TRUE(std::isfinite(d.brkKneeValue()));
}

constexpr double kIs = 171.4352819281e-9;
INSTANTIATE_TEST_SUITE_P(
    Cases, DiodeSetterTest,
    ::testing::Values(
        SetterCase{"thresholdBelowMinimum", [](eDiode& d) { d.setThreshold(0.005); }, kIs, 2, 5.6},
        SetterCase{"thresholdNaN", [](eDiode& d) { d.setThreshold(kNaN); }, kIs, 2, 5.6},
        // 0.01 V at N = 2 needs Is = 0.03 A: the knee's logarithm is undefined.
        SetterCase{"thresholdNeedingHugeIs", [](eDiode& d) { d.setThreshold(0.01); }, kIs, 2, 5.6},
        // 100 V would need an Is below the smallest double.
        SetterCase{"thresholdNeedingZeroIs", [](eDiode& d) { d.setThreshold(100); }, kIs, 2, 5.6},
        SetterCase{"satCurZero", [](eDiode& d) { d.setSatCur(0); }, kIs, 2, 5.6},
        SetterCase{"satCurNegative", [](eDiode& d) { d.setSatCur(-1e-9); }, kIs, 2, 5.6},
        SetterCase{"satCurAtKneeCurrent", [](eDiode& d) { d.setSatCur(0.005); }, kIs, 2, 5.6},
        SetterCase{"satCurInfinite", [](eDiode& d) { d.setSatCur(kInf); }, kIs, 2, 5.6},
        SetterCase{"satCurAccepted", [](eDiode& d) { d.setSatCur(1e-12); }, 1e-12, 2, 5.6},
        SetterCase{"emCoefBelowMinimum", [](eDiode& d) { d.setEmCoef(0.001); }, kIs, 2, 5.6},
        SetterCase{"emCoefNaN", [](eDiode& d) { d.setEmCoef(kNaN); }, kIs, 2, 5.6},
        SetterCase{"emCoefAccepted", [](eDiode& d) { d.setEmCoef(1.2); }, kIs, 1.2, 5.6},
        SetterCase{"brkDownNegativeTakesMagnitude", [](eDiode& d) { d.setBrkDownV(-5.1); }, kIs, 2, 5.1},
        SetterCase{"brkDownZero", [](eDiode& d) { d.setBrkDownV(0); }, kIs, 2, 0},
        SetterCase{"brkDownNaN", [](eDiode& d) { d.setBrkDownV(kNaN); }, kIs, 2, 5.6},
        SetterCase{"brkDownInfinite", [](eDiode& d) { d.setBrkDownV(-kInf); }, kIs, 2, 5.6},
        SetterCase{"modelParamsRefusedAsAWhole", [](eDiode& d) { d.setModelParams(1e-12, 0, 3.3, 1); }, kIs, 2, 5.6},
        SetterCase{"modelParamsNegativeBreakdown", [](eDiode& d) { d.setModelParams(1e-12, 1, -3.3, 1); }, kIs, 2, 5.6},
        SetterCase{"modelParamsAccepted", [](eDiode& d) { d.setModelParams(1e-12, 1, 3.3, 1); }, 1e-12, 1, 3.3}),
    tarnek_test::named_by(&SetterCase::name));

TEST(DiodeElement, ThresholdReadsBackAsSet)
{
    DiodeProbe d("D1");
    d.setThreshold(0.6);
    EXPECT_NEAR(d.getThreshold(), 0.6, 1e-12);
    // Is = N Vt / (sqrt 2 e^(V / (N Vt)))
    EXPECT_NEAR(d.getSatCur(), 0.05173 / (std::sqrt(2.0) * std::exp(0.6 / 0.05173)), 1e-20);
}

TEST(DiodeElement, CustomAndUnknownNamesKeepTheParameters)
{
    for (const char* name : {"Custom", "No Such Model"}) {
        DiodeProbe d("D1");
        d.setModel("Zener Default");
        d.setSatCur(2e-9);
        d.seriesRes.clear();
        d.setModel(name);
        EXPECT_EQ(d.getModel(), name);
        EXPECT_DOUBLE_EQ(d.getSatCur(), 2e-9);
        EXPECT_DOUBLE_EQ(d.getBrkDownV(), 5.6);
        EXPECT_TRUE(d.seriesRes.empty());
    }
}

TEST(DiodeElement, ModelWithoutOwnSeriesResistorSetsTheJunctionAdmittance)
{
    eDiode d("D1");
    d.setModel("Zener Default");
    EXPECT_DOUBLE_EQ(d.getRes(), 0.05);
}

// ---------------------------------------------------------------------------
// Operating points through the kernel's settle loop.

using DiodeCircuitTest = KernelTest;

// 5 V through 1 kOhm into "Diode Default" (Is 171.4352819281 nA, N 2).
// Reference: the model equation (5 - V)/1000 = Is (e^(V / (N Vt)) - 1),
// solved by bisection: 0.5260738939 V; ngspice 39 ("D1 2 0 DD",
// ".model DD D(IS=171.4352819281n N=2)", ".op") gives 0.52607312608 V, the
// 0.8 uV apart coming from its thermal voltage (0.0258642 V at 27 C) and its
// 1e-12 S GMIN. Tolerance 2 mV: the element stops iterating once the
// junction moves by less than 10 mV between passes; after a Newton step of
// delta the error is about delta^2 / (2 N Vt), at most about 1 mV here.
TEST_F(DiodeCircuitTest, DiodeFromFiveVoltsSettlesAtItsForwardVoltage)
{
    TestPin* anode = circuit.terminal("D1-0", "a");
    eDiode diode("D1");
    diode.setEpin(0, anode);
    diode.setEpin(1, groundPin("g"));
    TheveninSource source("V1", circuit.terminal("V1-0", "a"), &ground, 5.0, 1000.0);
    start();
    sim->runCircuit();

    const double model = bisect([](double v) { return (5 - v) / 1000 - kIs * (std::exp(v / (2 * kVt)) - 1); }, 0, 5);
    EXPECT_NEAR(model, 0.52607312608, 1e-5);  // the two references agree
    EXPECT_NEAR(anode->getNode()->getVolt(), model, 2e-3);
    EXPECT_NEAR(anode->getNode()->getVolt(), 0.52607312608, 2e-3);
    EXPECT_TRUE(diode.isConverged());
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);

    // Reversed, the diode blocks: the node sits at the source voltage less
    // Is x 1 kOhm.
    source.setVoltage(-5.0);
    sim->runCircuit();
    EXPECT_NEAR(anode->getNode()->getVolt(), -5.0 + kIs * 1000, 1e-6);
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
}

// 12 V through 1 kOhm onto the cathode of "Zener Default" (anode grounded):
// the zener holds the node at its breakdown voltage plus what the 6.4 mA
// (instead of 5 mA at the knee) add. Reference: the model equation
// (12 - V)/1000 = -Is (e^(-V/(N Vt)) - 1 - e^((V - knee)/Vt)), by bisection.
// Tolerance 2 mV as above (the breakdown exponential uses Vt itself).
TEST_F(DiodeCircuitTest, ZenerRegulatorSettlesAtItsBreakdownVoltage)
{
    TestPin* cathode = circuit.terminal("Z1-1", "k");
    eDiode zener("Z1");
    zener.setModel("Zener Default");
    zener.setEpin(0, groundPin("g"));
    zener.setEpin(1, cathode);
    TheveninSource source("V1", circuit.terminal("V1-0", "k"), &ground, 12.0, 1000.0);
    start();
    sim->runCircuit();

    const double model = bisect(
        [](double v) {
            const double vd = -v;
            const double current = kIs * (std::exp(vd / (2 * kVt)) - 1 - std::exp((-vd - kKnee) / kVt));
            return (12 - v) / 1000 + current;
        },
        0, 12);
    EXPECT_NEAR(model, 5.6 + kVt * std::log((12 - 5.6) / 1000 / 5e-3), 2e-3);
    EXPECT_NEAR(cathode->getNode()->getVolt(), model, 2e-3);
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
}

}  // namespace
