// Throughput of the kernel's solver and step loop.
//
//   BM_FactorAndSolveLadder/n  a resistor ladder of n nodes refactored and
//                              solved (what an admittance change costs);
//   BM_RcLadderWindows/n       step windows of an RC ladder of n sections
//                              where only currents change, so each window
//                              re-uses the factors (substitutions only).
//   BM_Factor/n/sparse,        the same two for a circuit of n nodes solved
//   BM_Substitute/n/sparse     densely (0) or sparse (1): where the size
//                              threshold of the sparse path lies.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/CircMatrix.h"
#include "kernel/CircuitGraph.h"
#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"
#include "kernel/eReactive.h"
#include "kernel/eResistor.h"

namespace {

// A terminal on a net: the net (a junction with a wire to each terminal)
// puts all its terminals on the node that reaches any of them.
class NetPin : public ePin
{
public:
    NetPin(const std::string& id, std::vector<NetPin*>* net) : ePin(id, 0), m_net(net) {}
    ePin* getFarPin() const override
    {
        for (NetPin* pin : *m_net)
            if (pin != this)
                return pin;
        return nullptr;
    }
    void registerEnode(eNode* node, int) override
    {
        for (NetPin* pin : *m_net)
            pin->setNode(node);
    }

private:
    std::vector<NetPin*>* m_net;
};

class Graph : public CircuitGraph
{
public:
    ePin* terminal(const std::string& net)
    {
        const std::string id = net + "-" + std::to_string(m_count++);
        auto& members = m_nets[net];
        if (!members)
            members = std::make_unique<std::vector<NetPin*>>();
        auto pin = std::make_unique<NetPin>(id, members.get());
        members->push_back(pin.get());
        ePin* raw = pin.get();
        m_pins[id] = std::move(pin);
        return raw;
    }
    std::vector<std::string> pinIds() const override
    {
        std::vector<std::string> ids;
        for (const auto& entry : m_pins)
            ids.push_back(entry.first);
        return ids;
    }
    ePin* findPin(const std::string& id) const override
    {
        auto it = m_pins.find(id);
        return it == m_pins.end() ? nullptr : it->second.get();
    }

private:
    int m_count = 0;
    std::unordered_map<std::string, std::unique_ptr<std::vector<NetPin*>>> m_nets;
    std::unordered_map<std::string, std::unique_ptr<NetPin>> m_pins;
};

// A current into its node that switches on and off every `period` ps.
class SquareSource : public eElement
{
public:
    SquareSource(ePin* pin, double amperes, std::uint64_t period) : eElement("I1"), m_amperes(amperes), m_period(period)
    {
        m_pins.assign(1, pin);
    }
    void stamp() override
    {
        m_pins[0]->createCurrent();
        m_pins[0]->getNode()->stampCurrent(m_pins[0], m_amperes);
        Simulator::self()->addEvent(m_period, this);
    }
    void runEvent() override
    {
        toggle();
        Simulator::self()->addEvent(m_period, this);
    }
    void toggle()
    {
        m_on = !m_on;
        m_pins[0]->getNode()->stampCurrent(m_pins[0], m_on ? m_amperes : 0.0);
    }

private:
    double m_amperes;
    std::uint64_t m_period;
    bool m_on = true;
};

class Capacitor : public eReactive
{
public:
    Capacitor(const std::string& id, double farads) : eReactive(id), farads(farads) {}
    double getStepRes() override { return stepSec / farads; }
    double getStepCurrent() override { return lastVolt * admit; }
    double farads;
};

// A ladder of n nodes: 1 kOhm in series between nodes, a shunt to ground at
// each node (a resistor, or a capacitor), driven at node 0.
struct Ladder
{
    Ladder(int n, bool capacitive, int sparseThreshold = CircMatrix::kSparseThreshold) : ground("")
    {
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        sim = std::make_unique<Simulator>();
        sim->setManualTicks(true);
        sim->setCircuitGraph(&graph);
        sim->setWallClock([] { return std::int64_t{1000}; });  // one window per batch
        sim->getMatrix()->setSparseThreshold(sparseThreshold);
        for (int i = 0; i < n; ++i) {
            const std::string net = "n" + std::to_string(i);
            groundPins.push_back(std::make_unique<ePin>("g" + std::to_string(i), 1));
            groundPins.back()->setNode(&ground);
            if (capacitive) {
                shunts.push_back(std::make_unique<Capacitor>("C" + std::to_string(i), 1e-6));
            } else {
                shunts.push_back(std::make_unique<eResistor>("G" + std::to_string(i)));
                shunts.back()->setRes(10000);
            }
            shunts.back()->setEpin(0, graph.terminal(net));
            shunts.back()->setEpin(1, groundPins.back().get());
            if (i > 0) {
                series.push_back(std::make_unique<eResistor>("S" + std::to_string(i)));
                series.back()->setRes(1000);
                series.back()->setEpin(0, graph.terminal("n" + std::to_string(i - 1)));
                series.back()->setEpin(1, graph.terminal(net));
            }
        }
        source = std::make_unique<SquareSource>(graph.terminal("n0"), 1e-3, 50 * sim->getReactiveStep());
        sim->startSim(false);
        sim->runCircuit();
        std::cout.rdbuf(old);
    }

    ~Ladder()
    {
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        sim->stopSim();
        sim.reset();
        std::cout.rdbuf(old);
    }

    eNode ground;
    Graph graph;
    std::vector<std::unique_ptr<ePin>> groundPins;
    std::unique_ptr<Simulator> sim;
    std::vector<std::unique_ptr<eResistor>> shunts;
    std::vector<std::unique_ptr<eResistor>> series;
    std::unique_ptr<SquareSource> source;
};

void BM_FactorAndSolveLadder(benchmark::State& state)
{
    Ladder ladder(static_cast<int>(state.range(0)), false);
    CircMatrix& matrix = *ladder.sim->getMatrix();
    if (matrix.getCircuitCount() != 1) {
        state.SkipWithError("the ladder is not one circuit");
        return;
    }
    eResistor& first = *ladder.shunts.front();
    for (auto _ : state) {
        first.setRes(10000);  // same value: marks the circuit for refactoring
        ladder.sim->rewriteChangedNodes();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FactorAndSolveLadder)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RcLadderWindows(benchmark::State& state)
{
    Ladder ladder(static_cast<int>(state.range(0)), true);
    CircMatrix& matrix = *ladder.sim->getMatrix();
    const std::uint64_t factorsBefore = matrix.getFactorCount();
    const std::uint64_t solvesBefore = matrix.getSolveCount();
    for (auto _ : state)
        ladder.sim->runCircuit();
    if (matrix.getFactorCount() != factorsBefore) {
        state.SkipWithError("a window refactored although only currents changed");
        return;
    }
    state.counters["windows_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solves_per_window"] =
        static_cast<double>(matrix.getSolveCount() - solvesBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RcLadderWindows)->Arg(10)->Arg(100)->Arg(600);

// A ladder of n nodes kept dense (threshold above n) or sparse (below).
int threshold_for(const benchmark::State& state)
{
    return state.range(1) ? 0 : static_cast<int>(state.range(0));
}

void BM_Factor(benchmark::State& state)
{
    Ladder ladder(static_cast<int>(state.range(0)), false, threshold_for(state));
    eResistor& first = *ladder.shunts.front();
    for (auto _ : state) {
        first.setRes(10000);  // same value: marks the circuit for refactoring
        ladder.sim->rewriteChangedNodes();
    }
}

void BM_Substitute(benchmark::State& state)
{
    Ladder ladder(static_cast<int>(state.range(0)), false, threshold_for(state));
    SquareSource& source = *ladder.source;
    for (auto _ : state) {
        source.toggle();  // a new current: substitutions only
        ladder.sim->rewriteChangedNodes();
    }
}

void threshold_sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {8, 16, 24, 32, 48, 64, 128})
        for (int sparse : {0, 1})
            b->Args({n, sparse});
    b->ArgNames({"nodes", "sparse"});
}
BENCHMARK(BM_Factor)->Apply(threshold_sizes);
BENCHMARK(BM_Substitute)->Apply(threshold_sizes);

}  // namespace
