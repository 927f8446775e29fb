// The bipolar transistor element: defaults and setters, junction limiting,
// the growing conductance floor, polarity, and switch operating points
// through the kernel's settle loop against ngspice's own results.

#include <cmath>
#include <limits>
#include <list>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "SemiDoubles.h"
#include "common/TestNames.h"
#include "kernel/eBJT.h"
#include "kernel/eResistor.h"
#include "kernel/junctionLimit.h"

namespace {

constexpr double kVt = 0.025865;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class BjtProbe : public eBJT
{
public:
    using eBJT::eBJT;
    double alphaFValue() const { return alphaF; }
    double satCurValue() const { return satCur; }
};

TEST(BjtElement, DefaultsAreAnNpnOfGainHundred)
{
    BjtProbe q("Q1");
    EXPECT_FALSE(q.isPnp());
    EXPECT_EQ(q.getGain(), 100);
    EXPECT_EQ(q.alphaFValue(), 0.9900990099009901);
    EXPECT_EQ(q.getThreshold(), 0.6707355264351943);
    EXPECT_EQ(q.satCurValue(), 1e-13);
    EXPECT_EQ(q.getNumEpins(), 3);
    EXPECT_EQ(q.getEpin(0), nullptr);
}

TEST(BjtElement, DefaultThresholdGivesTheDefaultSaturationCurrent)
{
    BjtProbe q("Q1");
    q.setThreshold(0.6707355264351943);
    EXPECT_NEAR(q.satCurValue(), 1e-13, 1e-24);
    q.setThreshold(0.6);
    EXPECT_EQ(q.getThreshold(), 0.6);
    EXPECT_NEAR(q.satCurValue(), kVt / (std::sqrt(2.0) * std::exp(0.6 / kVt)), 1e-24);
}

struct BjtSetterCase
{
    const char* name;
    double gain;       // value given to setGain
    double threshold;  // value given to setThreshold
    double expectGain;
    double expectThreshold;
};

void PrintTo(const BjtSetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class BjtSetterTest : public ::testing::TestWithParam<BjtSetterCase>
{
};

// A gain not above 0 would make alphaF zero or infinite, a threshold not
// above 0 (or so high that Is underflows to 0) would give 0 x inf currents:
// both are refused and the old value stays.
TEST_P(BjtSetterTest, RefusesValuesThatBreakTheEquations)
{
    const BjtSetterCase& c = GetParam();
    BjtProbe q("Q1");
    q.setGain(c.gain);
    q.setThreshold(c.threshold);
    EXPECT_EQ(q.getGain(), c.expectGain);
    EXPECT_DOUBLE_EQ(q.alphaFValue(), c.expectGain / (1 + c.expectGain));
    EXPECT_EQ(q.getThreshold(), c.expectThreshold);
    EXPECT_GT(q.satCurValue(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BjtSetterTest,
                         ::testing::Values(BjtSetterCase{"accepted", 250, 0.7, 250, 0.7},
                                           BjtSetterCase{"zero", 0, 0, 100, 0.6707355264351943},
                                           BjtSetterCase{"negative", -1, -0.7, 100, 0.6707355264351943},
                                           BjtSetterCase{"notANumber", kNaN, kNaN, 100, 0.6707355264351943},
                                           BjtSetterCase{"infinite", std::numeric_limits<double>::infinity(),
                                                         std::numeric_limits<double>::infinity(), 100,
                                                         0.6707355264351943},
                                           BjtSetterCase{"isUnderflows", 0.5, 20, 0.5, 0.6707355264351943}),
                         tarnek_test::named_by(&BjtSetterCase::name));

struct JunctionCase
{
    const char* name;
    double vNew;
    double vOld;
    double expected;
};

void PrintTo(const JunctionCase& c, std::ostream* os)
{
    *os << c.name;
}

class JunctionLimitTest : public ::testing::TestWithParam<JunctionCase>
{
};

TEST_P(JunctionLimitTest, LimitsJumpsAboveTheThreshold)
{
    const JunctionCase& c = GetParam();
    eBJT q("Q1");
    double v = c.vNew;
    const bool limited = limit_junction_voltage(v, c.vOld, kVt, q.getThreshold());
    EXPECT_EQ(limited, v != c.vNew);
    EXPECT_NEAR(v, c.expected, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Cases, JunctionLimitTest,
                         ::testing::Values(JunctionCase{"belowThreshold", 0.6, 0.0, 0.6},
                                           JunctionCase{"smallMove", 0.75, 0.72, 0.75},
                                           JunctionCase{"fromZero", 3.0, 0.0, kVt* std::log(3.0 / kVt)},
                                           JunctionCase{"fromNegative", 3.0, -1.0, kVt* std::log(3.0 / kVt)},
                                           JunctionCase{"fromPositive", 1.0, 0.5, 0.5 + kVt* std::log(0.5 / kVt + 1)},
                                           JunctionCase{"reverse", -10.0, 0.0, -10.0}),
                         tarnek_test::named_by(&JunctionCase::name));

// ---------------------------------------------------------------------------
// Through the kernel.

class BjtCircuitTest : public KernelTest
{
protected:
    // A transistor whose three terminals sit on their own nodes, each with
    // a source behind its resistance (so every node has a row). `tag` keeps
    // several such circuits apart in one run.
    struct Stage
    {
        std::unique_ptr<BjtProbe> transistor;
        std::vector<std::unique_ptr<TheveninSource>> sources;
        TestPin* collector = nullptr;
        TestPin* emitter = nullptr;
        TestPin* base = nullptr;
    };

    Stage& build(bool pnp, double ve, double re, double vb, double rb, double vc, double rc,
                 const std::string& tag = "")
    {
        stages.emplace_back();
        Stage& s = stages.back();
        s.transistor = std::make_unique<BjtProbe>("Q" + tag);
        s.transistor->setPnp(pnp);
        s.collector = circuit.terminal("Q" + tag + "-collector", "c" + tag);
        s.emitter = circuit.terminal("Q" + tag + "-emiter", "e" + tag);
        s.base = circuit.terminal("Q" + tag + "-base", "b" + tag);
        s.transistor->setEpin(0, s.collector);
        s.transistor->setEpin(1, s.emitter);
        s.transistor->setEpin(2, s.base);
        s.sources.push_back(
            std::make_unique<TheveninSource>("Vc" + tag, circuit.terminal("Vc" + tag, "c" + tag), &ground, vc, rc));
        s.sources.push_back(
            std::make_unique<TheveninSource>("Ve" + tag, circuit.terminal("Ve" + tag, "e" + tag), &ground, ve, re));
        s.sources.push_back(
            std::make_unique<TheveninSource>("Vb" + tag, circuit.terminal("Vb" + tag, "b" + tag), &ground, vb, rb));
        transistor = s.transistor.get();
        collector = s.collector;
        emitter = s.emitter;
        base = s.base;
        return s;
    }

    double v(TestPin* pin) const { return pin->getNode()->getVolt(); }
    TheveninSource& baseSource() { return *stages.back().sources[2]; }

    std::list<Stage> stages;
    BjtProbe* transistor = nullptr;
    TestPin* collector = nullptr;
    TestPin* emitter = nullptr;
    TestPin* base = nullptr;
};

struct SwitchCase
{
    const char* name;
    bool pnp;
    double ve, vb, rb, vc;
    // ngspice 39 ".op" of the same circuit with
    // ".model QN NPN(IS=1e-13 BF=100 BR=1)" / ".model QP PNP(IS=1e-13 BF=100 BR=1)",
    // emitter source behind 1 mOhm, collector source behind 1 kOhm.
    double base, collector, emitter;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BjtSwitchTest : public BjtCircuitTest, public ::testing::WithParamInterface<SwitchCase>
{
};

// Tolerance 5 mV: the element stops iterating once both junction voltages
// move by less than 10 mV between passes; after a Newton step of delta a
// junction is off by about delta^2 / (2 Vt), up to about 2 mV, and the
// collector follows the difference of the two junctions. ngspice's thermal
// voltage (0.0258642 V against 0.025865 V) and its 1e-12 S junction GMIN move
// the result by microvolts only.
TEST_P(BjtSwitchTest, SettlesAtNgspiceOperatingPoint)
{
    const SwitchCase& c = GetParam();
    build(c.pnp, c.ve, 1e-3, c.vb, c.rb, c.vc, 1000);
    start();
    sim->runCircuit();
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    EXPECT_NEAR(v(base), c.base, 5e-3);
    EXPECT_NEAR(v(collector), c.collector, 5e-3);
    EXPECT_NEAR(v(emitter), c.emitter, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BjtSwitchTest,
    ::testing::Values(SwitchCase{"npnOn", false, 0, 5, 10e3, 5, 0.64052993019, 0.070058283107, 5.3658887238e-06},
                      SwitchCase{"npnOff", false, 0, 0, 10e3, 5, 5.0999998672e-08, 4.9999999898, 0},
                      SwitchCase{"npnActive", false, 0, 1.5, 100e3, 5, 0.59303684936, 4.0930365409, 9.16e-07},
                      SwitchCase{"pnpOn", true, 5, 0, 10e3, 0, 4.3594700698, 4.9299417171, 4.9999946341},
                      SwitchCase{"pnpOff", true, 5, 5, 10e3, 0, 4.9999998990, 5.2000002471e-09, 5.0}),
    tarnek_test::named_by(&SwitchCase::name));

// The switch toggled during a run: each new base drive settles again from
// the previous operating point.
TEST_F(BjtCircuitTest, SwitchTogglesOnAndOffDuringARun)
{
    build(false, 0, 1e-3, 0, 10e3, 5, 1000);
    start();
    for (int round = 0; round < 3; ++round) {
        baseSource().setVoltage(5);
        sim->runCircuit();
        EXPECT_NEAR(v(collector), 0.070058283107, 5e-3);
        EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
        baseSource().setVoltage(0);
        sim->runCircuit();
        EXPECT_NEAR(v(collector), 5.0, 1e-6);
        EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    }
}

// A PNP whose circuit is the mirror image of an NPN's settles at the negated
// voltages: same admittances, currents of opposite sign.
TEST_F(BjtCircuitTest, PnpMirrorsTheNpn)
{
    struct
    {
        const char* tag;
        double vb, rb;
    } drives[] = {{"sat", 5, 10e3}, {"act", 1.5, 100e3}};
    std::vector<std::pair<Stage*, Stage*>> pairs;
    for (const auto& d : drives) {
        Stage& npn = build(false, 0, 1e-3, d.vb, d.rb, 5, 1000, std::string("n") + d.tag);
        Stage& pnp = build(true, 0, 1e-3, -d.vb, d.rb, -5, 1000, std::string("p") + d.tag);
        pairs.emplace_back(&npn, &pnp);
    }
    start();
    sim->runCircuit();
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    for (const auto& p : pairs) {
        EXPECT_NEAR(v(p.second->base), -v(p.first->base), 1e-12);
        EXPECT_NEAR(v(p.second->collector), -v(p.first->collector), 1e-12);
        EXPECT_NEAR(v(p.second->emitter), -v(p.first->emitter), 1e-12);
        EXPECT_GT(v(p.first->base), 0.5);  // the NPN conducts
    }
}

// The conductance floor across each junction starts at 0.01 Is e^0.1 on the
// first unsettled pass and grows by e^0.1 per pass up to 0.1 S, reached after
// 323 passes. With all terminals at 0 V (ebe = ebc = 1) the collector row's
// diagonal is gcc / alphaR + floor = 2 Is / Vt + floor, the base row's
// gcc (1/alphaR - 1) + gee (1/alphaF - 1) + 2 floor.
TEST_F(BjtCircuitTest, ConductanceFloorGrowsWithUnsettledPasses)
{
    const double g = 1e-12;  // the sources' own conductance
    build(false, 0, 1 / g, 0, 1 / g, 0, 1 / g);
    start();
    auto collectorDiagonal = [&] { return collector->getNode()->getTotalAdmit() - g; };
    auto baseDiagonal = [&] { return base->getNode()->getTotalAdmit() - g; };
    const double is = 1e-13;
    const double gj = is / kVt;

    // The first evaluation after stamp always recomputes, even at 0 V.
    sim->setConverged(true);
    transistor->voltChanged();
    EXPECT_FALSE(sim->isConverged());
    sim->rewriteChangedNodes();
    const double first = 0.01 * is * std::exp(0.1);
    EXPECT_NEAR(first, 1.105e-15, 1e-18);
    EXPECT_NEAR(collectorDiagonal(), 2 * gj + first, 1e-24);
    EXPECT_NEAR(baseDiagonal(), gj * (1 / 0.5 - 1) + gj * (101.0 / 100 - 1) + 2 * first, 1e-24);

    for (int pass = 2; pass <= 322; ++pass) {
        transistor->changed = true;
        transistor->voltChanged();
    }
    sim->rewriteChangedNodes();
    EXPECT_NEAR(collectorDiagonal(), 2 * gj + 0.01 * is * std::exp(32.2), 1e-12);
    EXPECT_LT(collectorDiagonal(), 0.1);
    transistor->changed = true;
    transistor->voltChanged();
    sim->rewriteChangedNodes();
    EXPECT_NEAR(collectorDiagonal(), 2 * gj + 0.1, 1e-15);
    transistor->changed = true;
    transistor->voltChanged();
    sim->rewriteChangedNodes();
    EXPECT_NEAR(collectorDiagonal(), 2 * gj + 0.1, 1e-15);
}

// Both junctions must move by less than 10 mV for the step to settle.
TEST_F(BjtCircuitTest, SettlesOnlyWhenBothJunctionsStayWithinTenMillivolts)
{
    const double g = 1e-12;
    build(false, 0, 1 / g, 0, 1 / g, 0, 1 / g);
    start();
    transistor->voltChanged();  // stamps at 0 V
    struct
    {
        double base, collector, emitter;
        bool settles;
    } cases[] = {{0.005, 0.0, 0.0, true}, {0.0, 0.011, 0.0, false}, {0.0, 0.0, -0.011, false}, {0.009, 0.0, 0.0, true}};
    for (const auto& c : cases) {
        base->getNode()->setVolt(c.base);
        collector->getNode()->setVolt(c.collector);
        emitter->getNode()->setVolt(c.emitter);
        sim->setConverged(true);
        transistor->voltChanged();
        EXPECT_EQ(sim->isConverged(), c.settles) << c.base << " " << c.collector << " " << c.emitter;
        if (!c.settles) {
            // Back to the stamped operating point at 0 V.
            base->getNode()->setVolt(0);
            collector->getNode()->setVolt(0);
            emitter->getNode()->setVolt(0);
            transistor->changed = true;
            transistor->voltChanged();
        }
    }
}

// Without a base node only the collector and emitter pins are stamped: the
// transistor stays off and nothing fails.
TEST_F(BjtCircuitTest, UnconnectedBaseLeavesTheTransistorOff)
{
    BjtProbe q("Q1");
    TestPin* c = circuit.terminal("Q1-collector", "c");
    ePin openBase("Q1-base", 0);
    q.setEpin(0, c);
    q.setEpin(1, groundPin("Q1-emiter"));
    q.setEpin(2, &openBase);
    TheveninSource vcc("Vc", circuit.terminal("Vc", "c"), &ground, 5, 1000);
    start();
    sim->runCircuit();
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    EXPECT_NEAR(c->getNode()->getVolt(), 5.0, 1e-6);
}

// A polarity change reaches a running transistor at its next evaluation.
TEST_F(BjtCircuitTest, PolarityChangeTakesEffectDuringARun)
{
    build(false, 0, 1e-3, 5, 10e3, 5, 1000);
    start();
    sim->runCircuit();
    ASSERT_NEAR(v(collector), 0.07, 5e-3);
    transistor->setPnp(true);  // a PNP with its base above its emitter is off
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    transistor->voltChanged();
    sim->runCircuit();
    EXPECT_NEAR(v(collector), 5.0, 1e-3);
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
}

}  // namespace
