// The MOS transistor element: derived values, setter limits, the channel
// evaluation for both channel types and modes, the settling tolerance, and
// switch operating points through the kernel's settle loop.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "SemiDoubles.h"
#include "common/TestNames.h"
#include "kernel/eMosfet.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class MosfetProbe : public eMosfet
{
public:
    using eMosfet::eMosfet;
    double kRDSonValue() const { return kRDSon; }
    double effThresholdValue() const { return effThreshold; }
    double overdriveValue() const { return overdrive; }
    double lastIsrcValue() const { return lastIsrc; }
};

// What a component does each step when a parameter changed.
class MosfetOwner : public Updatable
{
public:
    explicit MosfetOwner(eMosfet& mosfet) : mosfet(mosfet) {}
    void updateStep() override
    {
        if (mosfet.changed.exchange(false)) {
            mosfet.updateValues();
            mosfet.voltChanged();
        }
    }
    eMosfet& mosfet;
};

TEST(MosfetElement, DefaultsGiveTheDerivedValues)
{
    MosfetProbe m("M1");
    m.updateValues();
    EXPECT_EQ(m.getRDSon(), 1.0);
    EXPECT_EQ(m.getThreshold(), 3.0);
    EXPECT_FALSE(m.isPChannel());
    EXPECT_FALSE(m.isDepletion());
    EXPECT_EQ(m.effThresholdValue(), 2.25);
    EXPECT_EQ(m.kRDSonValue(), 7.0);
    m.setDepletion(true);
    m.updateValues();
    EXPECT_EQ(m.effThresholdValue(), -3.75);
}

struct RdsonCase
{
    double given;
    double stored;
};

void PrintTo(const RdsonCase& c, std::ostream* os)
{
    *os << c.given;
}

class RdsonClampTest : public ::testing::TestWithParam<RdsonCase>
{
};

TEST_P(RdsonClampTest, OnResistanceIsClamped)
{
    MosfetProbe m("M1");
    m.changed = false;
    m.setRDSon(GetParam().given);
    EXPECT_EQ(m.getRDSon(), GetParam().stored);
    EXPECT_EQ(m.changed.load(), !std::isnan(GetParam().given));
    EXPECT_EQ(m.kRDSonValue(), 7.0);  // follows at updateValues only
    m.updateValues();
    EXPECT_DOUBLE_EQ(m.kRDSonValue(), 7.0 * GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, RdsonClampTest,
                         ::testing::Values(RdsonCase{0, 1e-9}, RdsonCase{-5, 1e-9}, RdsonCase{5000, 1000},
                                           RdsonCase{0.25, 0.25}, RdsonCase{kNaN, 1.0}),
                         tarnek_test::named_by(&RdsonCase::given));

struct ThresholdCase
{
    double given;
    double stored;
};

void PrintTo(const ThresholdCase& c, std::ostream* os)
{
    *os << c.given;
}

class MosThresholdTest : public ::testing::TestWithParam<ThresholdCase>
{
};

// Below 0.01 V a threshold is ignored; from 10 V on the saturation divisor
// (10 - Vth) x RDSon would be zero or negative, so it is refused too.
TEST_P(MosThresholdTest, ThresholdOutsideItsRangeIsIgnored)
{
    MosfetProbe m("M1");
    m.setThreshold(GetParam().given);
    EXPECT_EQ(m.getThreshold(), GetParam().stored);
    m.updateValues();
    EXPECT_GT(m.kRDSonValue(), 0);
    EXPECT_DOUBLE_EQ(m.effThresholdValue(), 0.75 * GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, MosThresholdTest,
                         ::testing::Values(ThresholdCase{0.005, 3.0}, ThresholdCase{10, 3.0}, ThresholdCase{12, 3.0},
                                           ThresholdCase{kNaN, 3.0}, ThresholdCase{0.01, 0.01}, ThresholdCase{9.5, 9.5},
                                           ThresholdCase{1.5, 1.5}),
                         tarnek_test::named_by(&ThresholdCase::given));

struct ChannelCase
{
    const char* name;
    bool pChannel;
    bool depletion;
    bool gateConnected;
    double vgs;
    double vds;
    double overdrive;
    double admit;
    double isrc;  // the source stamped into the drain node
};

void PrintTo(const ChannelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelTest : public ::testing::TestWithParam<ChannelCase>
{
};

// One evaluation from the stamped state (1 / RDSon, no source).
TEST_P(ChannelTest, EvaluationGivesAdmittanceAndSource)
{
    const ChannelCase& c = GetParam();
    FreeNodes nodes;
    MosfetProbe m("M1");
    m.setPChannel(c.pChannel);
    m.setDepletion(c.depletion);
    m.setEpin(0, nodes.pin("D", c.vds));
    m.setEpin(1, nodes.pin("S", 0));
    ePin openGate("G", 2);
    m.setEpin(2, c.gateConnected ? nodes.pin("G", c.vgs) : &openGate);
    m.stamp();
    EXPECT_EQ(m.getAdmit(), 1.0);
    m.voltChanged();
    EXPECT_NEAR(m.overdriveValue(), c.overdrive, 1e-12);
    EXPECT_EQ(m.getAdmit(), c.admit);
    EXPECT_NEAR(m.lastIsrcValue(), c.isrc, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelTest,
    ::testing::Values(
        // ov 2.75 V: iSat = (1 + 1/100)(2.75 - 1/2)/7 = 0.324643 A, iLin 1 A.
        ChannelCase{"nSaturates", false, false, true, 5, 1, 2.75, 1.0, 1 - 0.3246428571428571},
        // The 1 % per volt slope: iSat = 1.1 x 2.75^2 / 2 / 7 = 0.594196 A.
        ChannelCase{"nSaturatesHighVds", false, false, true, 5, 10, 2.75, 1.0, 10 - 0.5941964285714286},
        ChannelCase{"nResistive", false, false, true, 10, 0.1, 7.75, 1.0, 0},
        ChannelCase{"nReverseIsResistive", false, false, true, 5, -1, 2.75, 1.0, 0},
        ChannelCase{"nBelowThreshold", false, false, true, 2.2, 5, 0, 1e-9, 0},
        ChannelCase{"nOpenGateIsOff", false, false, false, 5, 5, 0, 1e-9, 0},
        ChannelCase{"pSaturates", true, false, true, -5, -1, 2.75, 1.0, -(1 - 0.3246428571428571)},
        ChannelCase{"pOff", true, false, true, 5, -1, 0, 1e-9, 0},
        // Depletion: effective threshold -3.75 V, so 0 V on the gate conducts.
        ChannelCase{"depletionAtZeroGate", false, true, true, 0, 1, 3.75, 1.0, 1 - 1.01 * (3.75 - 0.5) / 7},
        ChannelCase{"depletionOpenGateConducts", false, true, false, 0, 1, 3.75, 1.0, 1 - 1.01 * (3.75 - 0.5) / 7}),
    tarnek_test::named_by(&ChannelCase::name));

using MosfetKernelTest = KernelTest;

// A source that moves by less than 5 uA is neither stamped nor reported as
// unsettled.
TEST_F(MosfetKernelTest, SourceChangesBelowFiveMicroampsSettle)
{
    FreeNodes nodes;
    MosfetProbe m("M1");
    m.setEpin(0, nodes.pin("D", 1.0));
    m.setEpin(1, nodes.pin("S", 0));
    m.setEpin(2, nodes.pin("G", 5.0));
    m.stamp();
    sim->setConverged(true);
    m.voltChanged();
    EXPECT_FALSE(sim->isConverged());
    const double stamped = m.lastIsrcValue();

    // d isrc / d vds = 1 - d iSat / d vds, about 0.74 here: 4 uV moves the
    // source by 3 uA, 20 uV by 15 uA.
    sim->setConverged(true);
    FreeNodes::set(m.getEpin(0), 1.0 + 4e-6);
    m.voltChanged();
    EXPECT_TRUE(sim->isConverged());
    EXPECT_EQ(m.lastIsrcValue(), stamped);

    FreeNodes::set(m.getEpin(0), 1.0 + 20e-6);
    m.voltChanged();
    EXPECT_FALSE(sim->isConverged());
    EXPECT_NE(m.lastIsrcValue(), stamped);
}

// ---------------------------------------------------------------------------
// Switch circuits: the source terminal behind 1 mOhm, the drain behind a
// load resistor, the gate held by a source (the element draws no gate
// current).

struct SwitchCase
{
    const char* name;
    bool pChannel;
    bool depletion;
    double vGate;
    double rLoad;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

// Channel current of the model (from the high side to the low side) at
// overdrive ov and channel voltage v >= 0, with the defaults Vth 3 V and
// RDSon 1 ohm.
double channelCurrent(double ov, double v)
{
    if (ov <= 0)
        return 1e-9 * v;
    const double m = std::min(ov, v);
    const double iSat = (1 + v / 100) * (ov * m - m * m / 2) / 7.0;
    return std::min(v, iSat);
}

// The operating point of the model, by bisection on the channel current I:
// N-channel: source behind 1 mOhm to 0 V, drain behind rLoad to 12 V;
// P-channel: source behind 1 mOhm to 12 V, drain behind rLoad to 0 V.
// Returns the drain voltage.
double expectedDrain(const SwitchCase& c)
{
    const double vdd = 12;
    const double rs = 1e-3;
    const double eff = c.depletion ? -3.75 : 2.25;
    auto drainAt = [&](double i) { return c.pChannel ? c.rLoad * i : vdd - c.rLoad * i; };
    auto sourceAt = [&](double i) { return c.pChannel ? vdd - rs * i : rs * i; };
    auto f = [&](double i) {
        const double vd = drainAt(i);
        const double vs = sourceAt(i);
        const double vgs = c.vGate - vs;
        const double ov = c.pChannel ? -vgs - eff : vgs - eff;
        const double v = c.pChannel ? vs - vd : vd - vs;
        return i - channelCurrent(ov, v);
    };
    return drainAt(bisect(f, 0, vdd / (c.rLoad + rs)));
}

class MosfetSwitchTest : public KernelTest, public ::testing::WithParamInterface<SwitchCase>
{
protected:
    void build(const SwitchCase& c)
    {
        drain = circuit.terminal("M1-Dren", "d");
        source = circuit.terminal("M1-Sour", "s");
        gate = circuit.terminal("M1-Gate", "g");
        mosfet.setPChannel(c.pChannel);
        mosfet.setDepletion(c.depletion);
        mosfet.setEpin(0, drain);
        mosfet.setEpin(1, source);
        mosfet.setEpin(2, gate);
        const double high = 12;
        load = std::make_unique<TheveninSource>("Vd", circuit.terminal("Vd", "d"), &ground, c.pChannel ? 0 : high,
                                                c.rLoad);
        supply =
            std::make_unique<TheveninSource>("Vs", circuit.terminal("Vs", "s"), &ground, c.pChannel ? high : 0, 1e-3);
        drive = std::make_unique<TheveninSource>("Vg", circuit.terminal("Vg", "g"), &ground, c.vGate, 1.0);
    }

    double drainVolt() const { return drain->getNode()->getVolt(); }

    MosfetProbe mosfet{"M1"};
    TestPin* drain = nullptr;
    TestPin* source = nullptr;
    TestPin* gate = nullptr;
    std::unique_ptr<TheveninSource> load, supply, drive;
};

// Tolerance 0.2 mV: the iteration stops once the source moves by less than
// 5 uA per pass; in the slowest case here (saturation into 10 ohm) a pass
// shrinks the error only by about 0.9, which leaves about 50 uA through
// 0.9 ohm, some 50 uV.
TEST_P(MosfetSwitchTest, SettlesAtTheModelsOperatingPoint)
{
    const SwitchCase& c = GetParam();
    build(c);
    start();
    sim->runCircuit();
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    EXPECT_NEAR(drainVolt(), expectedDrain(c), 2e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, MosfetSwitchTest,
                         ::testing::Values(
                             // about 12 / 101 V: resistive
                             SwitchCase{"nOn", false, false, 10, 100},
                             // about 6.26 V: square-law current into 10 ohm
                             SwitchCase{"nSaturated", false, false, 5, 10},
                             // about 12 (1 - 1e-7) V
                             SwitchCase{"nOff", false, false, 0, 100},
                             SwitchCase{"depletionOnAtZeroGate", false, true, 0, 100},
                             SwitchCase{"pOn", true, false, 0, 100}, SwitchCase{"pOff", true, false, 12, 100}),
                         tarnek_test::named_by(&SwitchCase::name));

TEST_F(MosfetSwitchTest, SwitchTogglesOnAndOffDuringARun)
{
    const SwitchCase off{"off", false, false, 0, 100};
    const SwitchCase on{"on", false, false, 10, 100};
    build(off);
    start();
    for (int round = 0; round < 3; ++round) {
        drive->setVoltage(on.vGate);
        sim->runCircuit();
        EXPECT_NEAR(drainVolt(), expectedDrain(on), 2e-4);
        drive->setVoltage(off.vGate);
        sim->runCircuit();
        EXPECT_NEAR(drainVolt(), expectedDrain(off), 2e-4);
        EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
    }
}

// A mode change during a run reaches the channel through the owner's
// per-step update (updateValues, then voltChanged).
TEST_F(MosfetSwitchTest, DepletionSetDuringARunTakesEffectAtTheNextWindow)
{
    MosfetOwner owner(mosfet);
    sim->addUpdatable(&owner);
    const SwitchCase off{"off", false, false, 0, 100};
    build(off);
    start();
    sim->runCircuit();
    EXPECT_NEAR(drainVolt(), expectedDrain(off), 2e-4);

    mosfet.setDepletion(true);
    EXPECT_EQ(sim->simState(), Simulator::kRunning);
    sim->runCircuit();
    EXPECT_NEAR(drainVolt(), expectedDrain(SwitchCase{"dep", false, true, 0, 100}), 2e-4);
    EXPECT_NE(sim->getWarningCode(), Simulator::kWarningNonLinear);
}

}  // namespace
