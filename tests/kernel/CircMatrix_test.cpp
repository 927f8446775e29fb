// The circuit matrix: the split into circuits and single nodes, LU with
// partial pivoting on singular and tied columns, and re-solves that re-use
// the factors when only currents change.

#include <gtest/gtest.h>
#include <ostream>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/CircMatrix.h"
#include "kernel/eResistor.h"

namespace {

class Watcher : public eElement
{
public:
    explicit Watcher(const std::string& id) : eElement(id) {}
    void voltChanged() override { ++calls; }
    int calls = 0;
};

class CircMatrixTest : public KernelTest
{
protected:
    // A resistor of `siemens` between two terminals.
    eResistor& resistor(const std::string& id, ePin* a, ePin* b, double siemens)
    {
        resistors.push_back(std::make_unique<eResistor>(id));
        eResistor& r = *resistors.back();
        r.setEpin(0, a);
        r.setEpin(1, b);
        r.setAdmit(siemens);
        return r;
    }

    CircMatrix& matrix() { return *sim->getMatrix(); }

    std::vector<std::unique_ptr<eResistor>> resistors;
};

TEST_F(CircMatrixTest, JoinedNodesFormOneCircuitAndGroundedOnesStandAlone)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    TestPin* b = circuit.terminal("R1-1", "b");
    resistor("R1", a, b, 1.0);
    resistor("R2", circuit.terminal("R2-0", "a"), groundPin("g2"), 1.0);
    resistor("R3", circuit.terminal("R3-0", "b"), groundPin("g3"), 1.0);
    TestPin* c = circuit.terminal("R4-0", "c");
    resistor("R4", c, groundPin("g4"), 1.0);
    start();

    EXPECT_EQ(matrix().getCircuitCount(), 1);
    EXPECT_EQ(matrix().getSingleCount(), 1);
    EXPECT_EQ(matrix().getCircuitNodes(0), (std::vector<eNode*>{a->getNode(), b->getNode()}));
    EXPECT_EQ(a->getNode()->getCircuit(), 0);
    EXPECT_TRUE(c->getNode()->isSingle());
    EXPECT_NE(out.text().find("CircMatrix::solveMatrix 1 Circuits\n"), std::string::npos);
    EXPECT_NE(out.text().find("CircMatrix::solveMatrix 1 Single Nodes\n"), std::string::npos);
}

TEST_F(CircMatrixTest, NoNodesGiveNoCircuits)
{
    start();
    EXPECT_NE(out.text().find("\nInitializing Matrix: 0 eNodes\nentering analyze\n"
                              "CircMatrix::solveMatrix 0 Circuits\n"
                              "CircMatrix::solveMatrix 0 Single Nodes\n"),
              std::string::npos);
    EXPECT_FALSE(sim->rewriteChangedNodes());
}

// a and b are joined by a zero admittance; one of them also has 2 S to
// ground and 1 A injected. The other has an all-zero row and column: its
// pivot column is skipped or its diagonal is zero, and it is left at 0 V
// while the loaded node still solves to 0.5 V.
class FloatingNodeTest : public CircMatrixTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FloatingNodeTest, SingularCircuitStillSolvesTheRest)
{
    const bool firstFloats = GetParam();
    TestPin* a = circuit.terminal("R1-0", "a");
    TestPin* b = circuit.terminal("R1-1", "b");
    resistor("R1", a, b, 0.0);
    const std::string loaded = firstFloats ? "b" : "a";
    resistor("R2", circuit.terminal("R2-0", loaded), groundPin("g"), 2.0);
    CurrentSource source("I1", circuit.terminal("I1-0", loaded), 1.0);
    start();
    sim->rewriteChangedNodes();

    ASSERT_EQ(matrix().getCircuitCount(), 1);
    eNode* floating = (firstFloats ? a : b)->getNode();
    eNode* driven = (firstFloats ? b : a)->getNode();
    EXPECT_EQ(floating->getVolt(), 0.0);
    EXPECT_DOUBLE_EQ(driven->getVolt(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Which, FloatingNodeTest, ::testing::Values(true, false),
                         tarnek_test::named_by([](bool firstFloats) {
                             return firstFloats ? "FirstFloats" : "SecondFloats";
                         }));

struct PivotCase
{
    double coupling;  // added to row b, column a
    std::vector<int> permutation;
};

void PrintTo(const PivotCase& c, std::ostream* os)
{
    *os << "coupling " << c.coupling;
}

class PivotTest : public CircMatrixTest, public ::testing::WithParamInterface<PivotCase>
{
};

// Matrix [[1, -1], [-1 - c, 2]] with 1 A into a: a tie in the first column
// keeps the upper row; a larger lower entry swaps the rows. Either way the
// voltages match Cramer's rule.
TEST_P(PivotTest, TiesKeepTheUpperRowAndLargerEntriesSwap)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    TestPin* b = circuit.terminal("R1-1", "b");
    resistor("R1", a, b, 1.0);
    resistor("R2", circuit.terminal("R2-0", "b"), groundPin("g"), 1.0);
    CurrentSource source("I1", circuit.terminal("I1-0", "a"), 1.0);
    TestPin* cb = circuit.terminal("K1-0", "b");
    Coupler coupler("K1", cb, a, GetParam().coupling);
    start();
    sim->rewriteChangedNodes();

    EXPECT_EQ(matrix().getPermutation(0), GetParam().permutation);
    const double a11 = 1, a12 = -1, a21 = -1 - GetParam().coupling, a22 = 2;
    const double det = a11 * a22 - a12 * a21;
    EXPECT_NEAR(a->getNode()->getVolt(), (1 * a22) / det, 1e-12);
    EXPECT_NEAR(b->getNode()->getVolt(), (-a21 * 1) / det, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rows, PivotTest,
                         ::testing::Values(PivotCase{0.0, {0, 1}}, PivotCase{3.0, {1, 0}}, PivotCase{-2.5, {1, 0}}),
                         tarnek_test::named_by(&PivotCase::coupling));

// A ladder of n sections (1 S series, 1 S to ground at every node) fed with
// a current at its start: a current change re-uses the factors and gives the
// same voltages as a full refactor; voltages scale with the current.
TEST_F(CircMatrixTest, CurrentOnlyChangeReusesTheFactors)
{
    const int n = 6;
    std::vector<TestPin*> rungs;
    for (int i = 0; i < n; ++i) {
        const std::string net = "n" + std::to_string(i);
        rungs.push_back(circuit.terminal("G" + std::to_string(i) + "-0", net));
        resistor("G" + std::to_string(i), rungs.back(), groundPin("g" + std::to_string(i)), 1.0);
        if (i > 0)
            resistor("S" + std::to_string(i),
                     circuit.terminal("S" + std::to_string(i) + "-0", "n" + std::to_string(i - 1)),
                     circuit.terminal("S" + std::to_string(i) + "-1", net), 1.0);
    }
    TestPin* feed = circuit.terminal("I1-0", "n0");
    CurrentSource source("I1", feed, 1.0);
    start();
    sim->rewriteChangedNodes();
    ASSERT_EQ(matrix().getFactorCount(), 1u);
    std::vector<double> unit;
    for (TestPin* pin : rungs)
        unit.push_back(pin->getNode()->getVolt());

    feed->getNode()->stampCurrent(feed, 3.0);
    sim->rewriteChangedNodes();
    EXPECT_EQ(matrix().getFactorCount(), 1u);
    EXPECT_EQ(matrix().getSolveCount(), 2u);
    std::vector<double> reused;
    for (int i = 0; i < n; ++i) {
        reused.push_back(rungs[static_cast<std::size_t>(i)]->getNode()->getVolt());
        EXPECT_NEAR(reused.back(), 3.0 * unit[static_cast<std::size_t>(i)], 1e-12);
    }

    resistors.front()->setAdmit(1.0);  // same value: forces a refactor
    sim->rewriteChangedNodes();
    EXPECT_EQ(matrix().getFactorCount(), 2u);
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(rungs[static_cast<std::size_t>(i)]->getNode()->getVolt(), reused[static_cast<std::size_t>(i)]);

    // The last node of an infinite-ish ladder: check the first two against
    // the exact solution of the 6-section ladder via the recursion on the
    // input conductance from the far end.
    double g = 1.0;  // conductance seen looking right from the last node
    std::vector<double> gIn(static_cast<std::size_t>(n));
    gIn[static_cast<std::size_t>(n - 1)] = g;
    for (int i = n - 2; i >= 0; --i) {
        const double right = gIn[static_cast<std::size_t>(i + 1)];
        gIn[static_cast<std::size_t>(i)] = 1.0 + right / (1.0 + right);
    }
    const double v0 = 3.0 / gIn[0];
    EXPECT_NEAR(rungs[0]->getNode()->getVolt(), v0, 1e-12);
    EXPECT_NEAR(rungs[1]->getNode()->getVolt(), v0 / (1.0 + gIn[1]), 1e-12);
}

TEST_F(CircMatrixTest, ResolvingToTheSameVoltagesQueuesNoElement)
{
    TestPin* a = circuit.terminal("R1-0", "a");
    TestPin* b = circuit.terminal("R1-1", "b");
    resistor("R1", a, b, 1.0);
    resistor("R2", circuit.terminal("R2-0", "b"), groundPin("g"), 1.0);
    TestPin* feed = circuit.terminal("I1-0", "a");
    CurrentSource source("I1", feed, 1.0);
    Watcher watcher("W");
    start();
    a->watchNode(&watcher, true);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 1);

    feed->getNode()->stampCurrent(feed, 1.0);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 1);

    feed->getNode()->stampCurrent(feed, 2.0);
    sim->runCircuit();
    EXPECT_EQ(watcher.calls, 2);
    EXPECT_DOUBLE_EQ(a->getNode()->getVolt(), 4.0);
}

}  // namespace
