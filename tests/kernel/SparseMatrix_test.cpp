// Circuits above the size threshold are solved sparse: the voltages agree
// with the dense path on a table of circuits (ladders, meshes, one-way
// couplings, a floating pair, a singular block that falls back to the dense
// factors), through admittance changes and windows of capacitor currents;
// a start on a circuit just above the threshold solves it sparse.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KernelDoubles.h"
#include "common/TestNames.h"
#include "kernel/CircMatrix.h"
#include "kernel/eResistor.h"

namespace {

// A circuit built on its own Simulator, started with a given threshold.
class Bench
{
public:
    explicit Bench(int threshold) : ground("")
    {
        sim = std::make_unique<Simulator>();
        sim->setManualTicks(true);
        sim->setCircuitGraph(&circuit);
        sim->setWallClock([] { return std::int64_t{1000}; });  // one window per batch
        sim->getMatrix()->setSparseThreshold(threshold);
    }

    ~Bench()
    {
        sim->stopSim();
        elements.clear();
        sim.reset();
    }

    ePin* at(const std::string& net) { return circuit.terminal(net + "-" + std::to_string(++count), net); }
    ePin* groundPin()
    {
        groundPins.push_back(std::make_unique<ePin>("g" + std::to_string(++count), 1));
        groundPins.back()->setNode(&ground);
        return groundPins.back().get();
    }
    eResistor& resistor(ePin* a, ePin* b, double siemens)
    {
        auto r = std::make_unique<eResistor>("R" + std::to_string(++count));
        r->setEpin(0, a);
        r->setEpin(1, b);
        r->setAdmit(siemens);
        eResistor& raw = *r;
        elements.push_back(std::move(r));
        return raw;
    }
    void between(const std::string& a, const std::string& b, double siemens) { resistor(at(a), at(b), siemens); }
    void toGround(const std::string& a, double siemens) { resistor(at(a), groundPin(), siemens); }
    void source(const std::string& net, double amperes)
    {
        elements.push_back(std::make_unique<CurrentSource>("I" + std::to_string(++count), at(net), amperes));
    }
    void capacitor(const std::string& net, double farads)
    {
        auto c = std::make_unique<TestCapacitor>("C" + std::to_string(++count), farads);
        c->setEpin(0, at(net));
        c->setEpin(1, groundPin());
        elements.push_back(std::move(c));
    }
    void coupling(const std::string& from, const std::string& toward, double value)
    {
        ePin* target = at(toward);
        elements.push_back(std::make_unique<Coupler>("K" + std::to_string(++count), at(from), target, value));
    }

    void start() { sim->startSim(false); }
    void windows(int n)
    {
        for (int i = 0; i < n; ++i)
            sim->runCircuit();
    }
    // Every node's voltage, by node number.
    std::vector<double> volts() const
    {
        std::vector<double> result;
        for (eNode* node : sim->getNodeList())
            result.push_back(node->getVolt());
        return result;
    }

    StdoutCapture quiet;
    eNode ground;
    TestCircuit circuit;
    std::unique_ptr<Simulator> sim;
    std::vector<std::unique_ptr<ePin>> groundPins;
    std::vector<std::unique_ptr<eElement>> elements;
    int count = 0;
};

// Net names sort as their numbers do, so node numbers follow them.
std::string n(int i, const std::string& prefix = "n")
{
    std::string digits = std::to_string(i);
    return prefix + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// A ladder of `nodes` nodes: 1 kOhm in series, 10 kOhm shunts, 1 mA into
// the first node.
void ladder(Bench& b, int nodes, const std::string& prefix = "n")
{
    for (int i = 0; i < nodes; ++i) {
        b.toGround(n(i, prefix), 1e-4);
        if (i > 0)
            b.between(n(i - 1, prefix), n(i, prefix), 1e-3);
    }
    b.source(n(0, prefix), 1e-3);
}

// A rows x columns mesh of resistors of assorted values (Wheatstone
// bridges side by side), grounded at one corner, fed at the other.
void mesh(Bench& b, int rows, int columns)
{
    auto id = [columns](int r, int c) { return n(r * columns + c); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double g = 1e-3 * (1 + (r * 7 + c * 3) % 5);
            if (c + 1 < columns)
                b.between(id(r, c), id(r, c + 1), g);
            if (r + 1 < rows)
                b.between(id(r, c), id(r + 1, c), 2 * g);
        }
    }
    b.toGround(id(0, 0), 1.0);
    b.source(id(rows - 1, columns - 1), 2e-3);
    b.source(id(rows / 2, columns / 2), -5e-4);
}

struct AgreementCase
{
    const char* name;
    std::function<void(Bench&)> build;
    bool singular;  // the sparse factorisation finds it singular
    // Changes made after a few windows (an admittance change refactors).
    std::function<void(Bench&)> change;
};

void PrintTo(const AgreementCase& c, std::ostream* os)
{
    *os << c.name;
}

class SparseAgreement : public ::testing::TestWithParam<AgreementCase>
{
};

// Within 1e-9 of the dense voltage, relative to it or, for nodes near 0, to
// a thousandth of the circuit's largest voltage.
void expect_agree(const std::vector<double>& sparse, const std::vector<double>& dense, const std::string& when)
{
    ASSERT_EQ(sparse.size(), dense.size());
    double largest = 0;
    for (double v : dense)
        largest = std::max(largest, std::abs(v));
    for (std::size_t i = 0; i < dense.size(); ++i) {
        const double tolerance = 1e-9 * std::max(std::abs(dense[i]), 1e-3 * largest);
        EXPECT_NEAR(sparse[i], dense[i], tolerance) << when << ", node " << i + 1;
    }
}

// The voltages after the start and after the change, on a Simulator of its
// own (one Simulator lives at a time: nodes reach the newest).
struct Outcome
{
    std::vector<std::vector<double>> volts;
    bool allSparse = true;
    bool fellBack = false;
};

Outcome run(const AgreementCase& c, int threshold)
{
    Outcome outcome;
    Bench b(threshold);
    c.build(b);
    b.start();
    CircMatrix& matrix = *b.sim->getMatrix();
    for (int i = 0; i < matrix.getCircuitCount(); ++i)
        outcome.allSparse = outcome.allSparse && matrix.isSparse(i);
    b.windows(3);
    for (int i = 0; i < matrix.getCircuitCount(); ++i)
        outcome.fellBack = outcome.fellBack || matrix.isDenseFallback(i);
    outcome.volts.push_back(b.volts());
    if (c.change) {
        c.change(b);
        b.windows(5);
        outcome.volts.push_back(b.volts());
    }
    return outcome;
}

TEST_P(SparseAgreement, VoltagesEqualTheDensePath)
{
    const Outcome sparse = run(GetParam(), 0);
    const Outcome dense = run(GetParam(), 1000000);
    EXPECT_TRUE(sparse.allSparse);
    EXPECT_EQ(sparse.fellBack, GetParam().singular);
    EXPECT_FALSE(dense.fellBack);
    ASSERT_EQ(sparse.volts.size(), dense.volts.size());
    for (std::size_t i = 0; i < dense.volts.size(); ++i)
        expect_agree(sparse.volts[i], dense.volts[i], i == 0 ? "after the start" : "after the change");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SparseAgreement,
    ::testing::Values(AgreementCase{"ladder", [](Bench& b) { ladder(b, 120); }, false,
                                    [](Bench& b) {
                                        // A shunt a million times stronger: the refactor's
                                        // old pivots may no longer do.
                                        dynamic_cast<eResistor&>(*b.elements[40]).setAdmit(100.0);
                                    }},
                      AgreementCase{"mesh", [](Bench& b) { mesh(b, 9, 11); }, false,
                                    [](Bench& b) { dynamic_cast<eResistor&>(*b.elements[3]).setAdmit(1e-9); }},
                      AgreementCase{"oneWayCouplings",
                                    [](Bench& b) {
                                        ladder(b, 40, "a");
                                        ladder(b, 40, "b");
                                        b.coupling(n(3, "a"), n(17, "b"), -2e-4);
                                        b.coupling(n(30, "a"), n(2, "b"), 5e-4);
                                    },
                                    false, nullptr},
                      AgreementCase{"floatingPair",
                                    [](Bench& b) {
                                        ladder(b, 50);
                                        b.between("f0", "f1", 1e-3);
                                    },
                                    true, nullptr},
                      AgreementCase{"singularBlock",
                                    [](Bench& b) {
                                        ladder(b, 60);
                                        // A node joined to the ladder by nothing but zero
                                        // admittances: its column has no pivot.
                                        b.between(n(10), "x", 0.0);
                                        b.between("x", n(50), 0.0);
                                    },
                                    true,
                                    [](Bench& b) {
                                        // The node joins for real: no longer singular.
                                        dynamic_cast<eResistor&>(*b.elements.back()).setAdmit(1e-3);
                                    }},
                      AgreementCase{"rcLadder",
                                    [](Bench& b) {
                                        ladder(b, 80);
                                        for (int i = 0; i < 80; i += 3)
                                            b.capacitor(n(i), 1e-6);
                                    },
                                    false, [](Bench& b) { dynamic_cast<eResistor&>(*b.elements[10]).setAdmit(5e-3); }}),
    tarnek_test::named_by(&AgreementCase::name));

// A ladder of one node more than the threshold is kept sparse from the
// start on, one of exactly the threshold stays dense; both give the
// ladder's voltages (compared with a hand-solved tridiagonal system).
TEST(SparseThreshold, ACircuitAboveTheThresholdStartsSparse)
{
    for (int nodes : {CircMatrix::kSparseThreshold, CircMatrix::kSparseThreshold + 1}) {
        Bench b(CircMatrix::kSparseThreshold);
        ladder(b, nodes);
        b.start();
        b.windows(1);
        CircMatrix& matrix = *b.sim->getMatrix();
        ASSERT_EQ(matrix.getCircuitCount(), 1);
        EXPECT_EQ(matrix.isSparse(0), nodes > CircMatrix::kSparseThreshold) << nodes;
        EXPECT_NE(b.quiet.text().find("CircMatrix::solveMatrix 1 Circuits\n"), std::string::npos);

        // Thomas algorithm on the ladder's rows.
        const std::size_t k = static_cast<std::size_t>(nodes);
        std::vector<double> diag(k), rhs(k, 0.0), x(k);
        for (std::size_t i = 0; i < k; ++i)
            diag[i] = 1e-4 + (i > 0 ? 1e-3 : 0) + (i + 1 < k ? 1e-3 : 0);
        rhs[0] = 1e-3;
        const double off = -1e-3;
        for (std::size_t i = 1; i < k; ++i) {
            const double m = off / diag[i - 1];
            diag[i] -= m * off;
            rhs[i] -= m * rhs[i - 1];
        }
        x[k - 1] = rhs[k - 1] / diag[k - 1];
        for (std::size_t i = k - 1; i-- > 0;)
            x[i] = (rhs[i] - off * x[i + 1]) / diag[i];

        const std::vector<double> volts = b.volts();
        ASSERT_EQ(volts.size(), k);
        for (std::size_t i = 0; i < k; ++i)
            EXPECT_NEAR(volts[i], x[i], 1e-9 * std::abs(x[i])) << nodes << " nodes, node " << i;
    }
}

}  // namespace
