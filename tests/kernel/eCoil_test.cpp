// The winding element: construction, the inner nodes and resistors, the
// integrating current source and the coupling stamps, and the coupled-winding
// scheme run through the kernel against the backward-Euler solution of the
// same circuit.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "SemiDoubles.h"
#include "kernel/eCoil.h"

namespace {

constexpr double kInner = 1e-3;  // each inner resistor, ohm

class CoilProbe : public eCoil
{
public:
    using eCoil::eCoil;
    eNode* inner0() const { return node0; }
    eNode* inner1() const { return node1; }
    ePin* outerPin(int i) { return (i == 0 ? res0 : res1).getEpin(0); }
    ePin* innerPin(int i) { return (i == 0 ? res0 : res1).getEpin(1); }
};

// The owner of a set of windings, as a transformer uses them: at the start
// it places the outer ends, forms G = L^-1 x step and stamps own and mutual
// terms; at every reactive step it integrates each winding's current.
// Built before its windings, so its stamp runs before their inner resistors'.
class WindingOwner : public eElement
{
public:
    struct End
    {
        ePin* a;  // the outside pins at the winding's two ends
        ePin* b;
    };

    WindingOwner() : eElement("T1") {}

    void setup(std::vector<CoilProbe*> windings, std::vector<End> ends, std::vector<std::vector<double>> l)
    {
        coils = std::move(windings);
        this->ends = std::move(ends);
        inductance = std::move(l);
    }

    void stamp() override
    {
        if (coils.empty())
            return;
        const std::uint64_t step = Simulator::self()->getReactiveStep();
        const double h = static_cast<double>(step) / 1e12;
        g = inverse(inductance);
        for (auto& row : g)
            for (double& value : row)
                value *= h;
        const std::size_t n = coils.size();
        for (std::size_t i = 0; i < n; ++i) {
            coils[i]->setPinNode(0, ends[i].a->getNode());
            coils[i]->setPinNode(1, ends[i].b->getNode());
        }
        for (std::size_t i = 0; i < n; ++i) {
            coils[i]->setAdmit(g[i][i]);
            coils[i]->connectPins();
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < n; ++k)
                if (i != k)
                    coils[i]->stampCoupling(*coils[k], g[i][k]);
        if (integrate)
            Simulator::self()->addEvent(step, this);
    }

    void runEvent() override
    {
        const std::size_t n = coils.size();
        std::vector<double> add(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < n; ++k)
                add[i] += g[i][k] * coils[k]->getVoltage();
        for (std::size_t i = 0; i < n; ++i)
            coils[i]->addCurrent(add[i]);
        Simulator::self()->addEvent(Simulator::self()->getReactiveStep(), this);
    }

    static std::vector<std::vector<double>> inverse(const std::vector<std::vector<double>>& m)
    {
        if (m.size() == 1)
            return {{1 / m[0][0]}};
        const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        return {{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}};
    }

    std::vector<CoilProbe*> coils;
    std::vector<End> ends;
    std::vector<std::vector<double>> inductance;
    std::vector<std::vector<double>> g;
    bool integrate = true;
};

TEST(CoilElement, ConstructionKeepsTheTurnsAndScalesTheInductance)
{
    CoilProbe coil(2, -1, 3, 1e-3, -10, "W1");
    EXPECT_DOUBLE_EQ(coil.getInductance(), 0.1);
    EXPECT_EQ(coil.getTurns(), -10);
    EXPECT_EQ(coil.getIndex(), 2);
    EXPECT_EQ(coil.getPolarity(), -1);
    EXPECT_EQ(coil.getSize(), 3);
    ASSERT_NE(coil.getEpin(0), nullptr);
    ASSERT_NE(coil.getEpin(1), nullptr);
    EXPECT_EQ(coil.getEpin(0)->getId(), "W1-ePin0");
    EXPECT_EQ(coil.outerPin(1)->getId(), "W1resistor1-ePin0");
}

TEST(CoilElement, PinNodeIndexOtherThanZeroActsOnTheSecondResistor)
{
    CoilProbe coil(0, 1, 1, 1e-3, 1, "W1");
    eNode a("");
    eNode b("");
    coil.setPinNode(0, &a);
    coil.setPinNode(5, &b);
    EXPECT_EQ(coil.outerPin(0)->getNode(), &a);
    EXPECT_EQ(coil.outerPin(1)->getNode(), &b);
    coil.setPinNode(0, nullptr);
    coil.setPinNode(1, nullptr);
}

class CoilCircuitTest : public KernelTest
{
protected:
    // One winding from net "a" to the reference node, with a source of
    // `volts` behind `ohms` on "a".
    void buildSingle(double henries, double volts, double ohms)
    {
        coil = std::make_unique<CoilProbe>(0, 1, 1, henries, 1.0, "W1");
        hot = circuit.terminal("T1-a", "a");
        source = std::make_unique<TheveninSource>("V1", circuit.terminal("V1", "a"), &ground, volts, ohms);
        owner.setup({coil.get()}, {{hot, groundPin("T1-b")}}, {{henries}});
    }

    WindingOwner owner;  // first: stamps before the windings' resistors
    std::unique_ptr<CoilProbe> coil;
    std::unique_ptr<CoilProbe> second;
    std::unique_ptr<TheveninSource> source;
    std::unique_ptr<TheveninSource> load;
    TestPin* hot = nullptr;
    TestPin* out = nullptr;
};

TEST_F(CoilCircuitTest, StartPlacesTheWindingOnFreshInnerNodes)
{
    owner.integrate = false;
    buildSingle(1e-3, 1.0, 10.0);
    for (int run = 0; run < 2; ++run) {
        start();
        ASSERT_NE(coil->inner0(), nullptr);
        EXPECT_EQ(coil->inner0()->getId(), "W1enode0");
        EXPECT_EQ(coil->inner1()->getId(), "W1enode1");
        EXPECT_EQ(coil->getEpin(0)->getNode(), coil->inner0());
        EXPECT_EQ(coil->innerPin(0)->getNode(), coil->inner0());
        EXPECT_EQ(coil->getEpin(1)->getNode(), coil->inner1());
        EXPECT_EQ(coil->innerPin(1)->getNode(), coil->inner1());
        EXPECT_EQ(coil->outerPin(0)->getNode(), hot->getNode());
        EXPECT_EQ(coil->outerPin(1)->getNode(), &ground);
        EXPECT_EQ(coil->getWindingCurrent(), 0);
        coil->addCurrent(0.5);
        EXPECT_EQ(coil->getWindingCurrent(), 0.5);
        sim->stopSim();
    }
}

// The source integrates: 0.5 then 0.25 stamp -0.75 A on pin 0's node and
// +0.75 A on pin 1's node.
TEST_F(CoilCircuitTest, AddedCurrentsAccumulateIntoTheWindingSource)
{
    owner.integrate = false;
    buildSingle(1e-3, 0.0, 10.0);
    start();
    sim->runCircuit();
    coil->addCurrent(0.5);
    coil->addCurrent(0.25);
    sim->rewriteChangedNodes();
    EXPECT_DOUBLE_EQ(coil->inner0()->getTotalCurrent(), -0.75);
    EXPECT_DOUBLE_EQ(coil->inner1()->getTotalCurrent(), 0.75);
}

// stampCoupling(other, g) puts -g, +g on pin 0 toward the nodes of other's
// pins 0 and 1, and +g, -g on pin 1. The windings themselves are not
// stamped; as an owner does, both stamp their couplings toward each other.
// With other's nodes held near 1 V and 0 V (1 MS to their sources) and this
// winding's nodes tied to ground by 1 S, the rows read V0 + 2 (1 V) - 2 (0 V)
// = 0 and V1 - 2 (1 V) + 2 (0 V) = 0, up to the microvolts the couplings
// pull on the held nodes.
class CouplingOwner : public eElement
{
public:
    CouplingOwner(CoilProbe& self, CoilProbe& other, TestPin* x, TestPin* y, TestPin* p, TestPin* q)
        : eElement("K1"), self(self), other(other), x(x), y(y), p(p), q(q)
    {
    }
    void stamp() override
    {
        self.getEpin(0)->setNode(x->getNode());
        self.getEpin(1)->setNode(y->getNode());
        other.getEpin(0)->setNode(p->getNode());
        other.getEpin(1)->setNode(q->getNode());
        self.stampCoupling(other, 2.0);
        other.stampCoupling(self, 2.0);
    }
    CoilProbe& self;
    CoilProbe& other;
    TestPin *x, *y, *p, *q;
};

TEST_F(CoilCircuitTest, CouplingStampsEnterTheRowsWithTheirSigns)
{
    CoilProbe a(0, 1, 1, 1e-3, 1, "WA");
    CoilProbe b(0, 1, 1, 1e-3, 1, "WB");
    TestPin* x = circuit.terminal("X", "x");
    TestPin* y = circuit.terminal("Y", "y");
    TestPin* p = circuit.terminal("P", "p");
    TestPin* q = circuit.terminal("Q", "q");
    CouplingOwner coupling(a, b, x, y, p, q);
    TheveninSource sx("Sx", circuit.terminal("Sx", "x"), &ground, 0, 1);
    TheveninSource sy("Sy", circuit.terminal("Sy", "y"), &ground, 0, 1);
    TheveninSource sp("Sp", circuit.terminal("Sp", "p"), &ground, 1, 1e-6);
    TheveninSource sq("Sq", circuit.terminal("Sq", "q"), &ground, 0, 1e-6);
    start();
    sim->runCircuit();
    EXPECT_NEAR(p->getNode()->getVolt(), 1.0, 1e-4);
    EXPECT_NEAR(q->getNode()->getVolt(), 0.0, 1e-4);
    EXPECT_NEAR(x->getNode()->getVolt(), -2.0, 1e-4);
    EXPECT_NEAR(y->getNode()->getVolt(), 2.0, 1e-4);
}

// 1 V behind 10 ohm into 1 mH, reactive step 1 us (tau = 100 steps). The
// scheme is backward Euler: i_k = (i_(k-1) + G V) / (1 + G R') with
// G = h / L and R' = 10 ohm + the two 1 mOhm inner resistors, from
// i_(-1) = 0 (the first solve) and one step per window. The run follows that
// recurrence to the rounding of the solve (1e-9 A on 0.1 A) and the exact
// response (V / R')(1 - e^(-t / tau)) to within the method's error, below
// 0.5 % of the final current for h = tau / 100.
TEST_F(CoilCircuitTest, SingleWindingFollowsTheInductorResponse)
{
    const double l = 1e-3;
    const double v = 1.0;
    const double r = 10.0;
    buildSingle(l, v, r);
    start();
    const double h = 1e-6;
    const double g = h / l;
    const double rTotal = r + 2 * kInner;
    const double final = v / rTotal;
    double expected = g * v / (1 + g * rTotal);  // i_0
    double worst = 0;
    for (int k = 1; k <= 500; ++k) {
        sim->runCircuit();
        expected = (expected + g * v) / (1 + g * rTotal);
        const double current = (v - hot->getNode()->getVolt()) / r;
        ASSERT_NEAR(current, expected, 1e-9) << "step " << k;
        const double exact = final * (1 - std::exp(-(k + 1) * h * rTotal / l));
        worst = std::max(worst, std::fabs(current - exact));
    }
    EXPECT_NEAR(expected, final, 0.01 * final);  // close to its end value
    EXPECT_LT(worst, 0.005 * final);
}

// Two coupled windings: L1 = 1 mH (1 turn), L2 = 4 mH (2 turns on the same
// 1 mH base), coupling k = 0.99; 1 V behind 10 ohm on the first, 1 kOhm on
// the second. Backward Euler for the pair: (I + G R') i_k = i_(k-1) +
// G (V, 0) with G = L^-1 h, R' = diag(10, 1000) ohm + 2 mOhm each, and the
// secondary current leaving through its load (V2 = -R2 i2). The run follows
// it to rounding; the secondary starts near k x 2 times the primary voltage,
// in phase, as a 1:2 transformer does.
TEST_F(CoilCircuitTest, CoupledWindingsFollowTheTransformerEquations)
{
    const double base = 1e-3;
    const double k = 0.99;
    const double l1 = base;
    const double l2 = base * 4;
    const double m = k * std::sqrt(l1 * l2);
    const double v = 1.0;
    const double r1 = 10.0;
    const double r2 = 1000.0;
    coil = std::make_unique<CoilProbe>(0, 1, 1, base, 1.0, "W1");
    second = std::make_unique<CoilProbe>(0, 1, 1, base, 2.0, "W2");
    EXPECT_DOUBLE_EQ(second->getInductance(), l2);
    hot = circuit.terminal("T1-a", "a");
    out = circuit.terminal("T1-c", "b");
    source = std::make_unique<TheveninSource>("V1", circuit.terminal("V1", "a"), &ground, v, r1);
    load = std::make_unique<TheveninSource>("RL", circuit.terminal("RL", "b"), &ground, 0, r2);
    owner.setup({coil.get(), second.get()}, {{hot, groundPin("T1-b")}, {out, groundPin("T1-d")}}, {{l1, m}, {m, l2}});
    start();

    const double h = 1e-6;
    const double det = l1 * l2 - m * m;
    const double g[2][2] = {{l2 / det * h, -m / det * h}, {-m / det * h, l1 / det * h}};
    const double ra = r1 + 2 * kInner;
    const double rb = r2 + 2 * kInner;
    // (I + G R') i = rhs, solved by Cramer's rule.
    const double a11 = 1 + g[0][0] * ra, a12 = g[0][1] * rb;
    const double a21 = g[1][0] * ra, a22 = 1 + g[1][1] * rb;
    double i1 = 0, i2 = 0;
    auto advance = [&] {
        const double b1 = i1 + g[0][0] * v;
        const double b2 = i2 + g[1][0] * v;
        const double d = a11 * a22 - a12 * a21;
        i1 = (b1 * a22 - a12 * b2) / d;
        i2 = (a11 * b2 - a21 * b1) / d;
    };
    advance();  // the first solve
    for (int step = 1; step <= 300; ++step) {
        sim->runCircuit();
        advance();
        const double va = hot->getNode()->getVolt();
        const double vb = out->getNode()->getVolt();
        ASSERT_NEAR((v - va) / r1, i1, 1e-9) << "step " << step;
        ASSERT_NEAR(-vb / r2, i2, 1e-9) << "step " << step;
        if (step == 1) {
            EXPECT_GT(vb, 0);
            EXPECT_NEAR(vb / va, k * 2, 0.05 * k * 2);
        }
    }
}

}  // namespace
