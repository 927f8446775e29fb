/*
 * Splits a run's nodes into independent circuits and solves each circuit's admittance matrix.
 * createMatrix keeps the node list and runs the analysis, solveMatrix, which gathers connected
 * nodes with collectCircuit and gives each group of two or more its storage through buildCircuit.
 * Nodes then write their rows through setCell and setRhs, which map a node number to its circuit
 * and position. solveCircuits decides per circuit whether to refactor and solve or only solve,
 * then hands the voltages back to the nodes. Dense circuits go through factorLU and solveLU;
 * sparse ones go through SparseBlock, with a dense fallback when singular.
 */
#include "kernel/CircMatrix.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "kernel/SparseBlock.h"
#include "kernel/eNode.h"

std::atomic<CircMatrix*> CircMatrix::s_self{nullptr};

CircMatrix::Circuit::Circuit() = default;
CircMatrix::Circuit::Circuit(Circuit&&) noexcept = default;
CircMatrix::Circuit& CircMatrix::Circuit::operator=(Circuit&&) noexcept = default;
CircMatrix::Circuit::~Circuit() = default;

CircMatrix::CircMatrix()
{
    s_self.store(this, std::memory_order_release);
}

CircMatrix::~CircMatrix()
{
    CircMatrix* expected = this;
    s_self.compare_exchange_strong(expected, nullptr);
}

void CircMatrix::createMatrix(std::vector<eNode*>& nodeList)
{
    // The list is held by pointer, not copied, so the caller's vector must outlive every later
    // analysis and solve.
    m_nodeList = &nodeList;
    m_size = static_cast<int>(nodeList.size());
    std::cout << "\nInitializing Matrix: " << m_size << " eNodes" << std::endl;
    solveMatrix();
}

void CircMatrix::solveMatrix()
{
    std::cout << "entering analyze" << std::endl;

    const std::size_t n = static_cast<std::size_t>(m_size);
    m_circuits.clear();
    m_singleCount = 0;
    m_circuitOf.assign(n, -1);
    m_positionOf.assign(n, -1);
    // Both scratch arrays are indexed by node number, 0 to n; number 0, the reference, starts as
    // not pending so it never acts as a seed.
    m_pending.assign(n + 1, 1);
    m_inGroup.assign(n + 1, 0);
    m_pending[0] = 0;

    std::size_t largest = 0;
    std::vector<int> group;
    for (int seed = 1; seed <= m_size; ++seed) {
        if (!m_pending[static_cast<std::size_t>(seed)])
            continue;
        group.clear();
        collectCircuit(seed, group);
        // Clearing only this group's own flags readies m_inGroup for the next seed without a full
        // reset per group.
        for (int number : group)
            m_inGroup[static_cast<std::size_t>(number)] = 0;

        // A lone node gets no circuit: its m_circuitOf stays -1, so setCell and setRhs drop its
        // writes.
        if (group.size() == 1) {
            (*m_nodeList)[static_cast<std::size_t>(group[0] - 1)]->m_single = true;
            ++m_singleCount;
            continue;
        }
        // Sorting makes positions follow node number: a group of nodes 9, 2 and 5 puts node 2 at
        // position 0, node 5 at 1 and node 9 at 2.
        std::sort(group.begin(), group.end());
        m_circuits.push_back(buildCircuit(static_cast<int>(m_circuits.size()), group));
        largest = std::max(largest, group.size());
    }

    const std::size_t count = m_circuits.size();
    // resize only fills new entries with 1: bits left from an earlier analysis keep their values,
    // which is why solveCircuits also checks factored.
    m_admitChangedBits.resize(count, 1);
    m_currChangedBits.resize(count, 1);
    m_y.assign(largest, 0.0);
    m_x.assign(largest, 0.0);

    std::cout << "CircMatrix::solveMatrix " << count << " Circuits" << std::endl;
    std::cout << "CircMatrix::solveMatrix " << m_singleCount << " Single Nodes" << std::endl;
}

// Numbers the nodes of `group` (sorted node numbers) as circuit `c`, each
// at its position in the group, and makes the circuit's storage: its
// current vector and either the sparse pattern of the cells its rows can
// write or the dense block with room for its factors.
CircMatrix::Circuit CircMatrix::buildCircuit(int c, const std::vector<int>& group)
{
    Circuit circuit;
    circuit.k = static_cast<int>(group.size());
    for (std::size_t j = 0; j < group.size(); ++j) {
        const std::size_t index = static_cast<std::size_t>(group[j] - 1);
        eNode* node = (*m_nodeList)[index];
        node->m_circuit = c;
        m_circuitOf[index] = c;
        m_positionOf[index] = static_cast<int>(j);
        circuit.nodes.push_back(node);
    }
    const std::size_t k = group.size();
    circuit.rhs.assign(k, 0.0);
    if (circuit.k > m_sparseThreshold) {
        // The cells the rows can write: each node's diagonal and its
        // connected nodes (all of them in this circuit).
        std::vector<std::vector<int>> pattern(k);
        for (std::size_t j = 0; j < k; ++j) {
            for (int m : circuit.nodes[j]->getConnectedNodes()) {
                // A neighbour joins the pattern only if its number is valid and it lies in this
                // circuit; its column is its position here.
                if (m > 0 && m <= m_size && m_circuitOf[static_cast<std::size_t>(m - 1)] == c)
                    pattern[j].push_back(m_positionOf[static_cast<std::size_t>(m - 1)]);
            }
        }
        circuit.sparse = std::make_unique<SparseBlock>(circuit.k, pattern);
    } else {
        circuit.block.assign(k * k, 0.0);
        circuit.work.assign(k * k, 0.0);
    }
    return circuit;
}

// Collects every node reachable from `number` through connections into
// `group` (depth first, with an explicit stack so long chains cannot exhaust
// the thread's stack). Node 0, the reference, never joins a group.
void CircMatrix::collectCircuit(int number, std::vector<int>& group)
{
    std::vector<int> stack{number};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        // A node can be pushed several times before it is popped, so repeats are skipped here.
        if (m_inGroup[static_cast<std::size_t>(current)])
            continue;
        m_inGroup[static_cast<std::size_t>(current)] = 1;
        m_pending[static_cast<std::size_t>(current)] = 0;
        group.push_back(current);

        eNode* node = (*m_nodeList)[static_cast<std::size_t>(current - 1)];
        node->m_single = false;
        const std::vector<int>& connected = node->getConnectedNodes();
        for (auto it = connected.rbegin(); it != connected.rend(); ++it) {
            const int m = *it;
            if (m > 0 && m <= m_size && !m_inGroup[static_cast<std::size_t>(m)])
                stack.push_back(m);
        }
    }
}

void CircMatrix::setCell(int row, int column, double value)
{
    if (row < 1 || row > m_size || column < 1 || column > m_size)
        return;
    const int c = m_circuitOf[static_cast<std::size_t>(row - 1)];
    // Writes for a single node or across two circuits are dropped, since no solve reads them.
    if (c < 0 || m_circuitOf[static_cast<std::size_t>(column - 1)] != c)
        return;
    Circuit& circuit = m_circuits[static_cast<std::size_t>(c)];
    const int r = m_positionOf[static_cast<std::size_t>(row - 1)];
    const int col = m_positionOf[static_cast<std::size_t>(column - 1)];
    // Dense cells are row-major: with k = 3, position row 1 and column 2 land at index 5.
    if (circuit.sparse)
        circuit.sparse->set(r, col, value);
    else
        circuit
            .block[static_cast<std::size_t>(r) * static_cast<std::size_t>(circuit.k) + static_cast<std::size_t>(col)] =
            value;
}

const std::vector<eNode*>& CircMatrix::getCircuitNodes(int circuit) const
{
    return m_circuits.at(static_cast<std::size_t>(circuit)).nodes;
}

const std::vector<int>& CircMatrix::getPermutation(int circuit) const
{
    return m_circuits.at(static_cast<std::size_t>(circuit)).perm;
}

bool CircMatrix::isSparse(int circuit) const
{
    return m_circuits.at(static_cast<std::size_t>(circuit)).sparse != nullptr;
}

bool CircMatrix::isDenseFallback(int circuit) const
{
    return m_circuits.at(static_cast<std::size_t>(circuit)).denseFallback;
}

bool CircMatrix::solveCircuits()
{
    for (std::size_t i = 0; i < m_circuits.size(); ++i) {
        const Circuit& circuit = m_circuits[i];
        // A circuit never factored in this run (its bit kept from an earlier
        // run) has no factors to re-use.
        if (m_admitChangedBits[i] || (m_currChangedBits[i] && !circuit.factored)) {
            factorCircuit(static_cast<int>(i));
            solveCircuit(static_cast<int>(i));
        } else if (m_currChangedBits[i]) {
            solveCircuit(static_cast<int>(i));
        }
        m_admitChangedBits[i] = 0;
        m_currChangedBits[i] = 0;
    }
    return true;
}

void CircMatrix::factorCircuit(int index)
{
    Circuit& circuit = m_circuits[static_cast<std::size_t>(index)];
    circuit.factored = true;
    if (!circuit.sparse) {
        factorLU(circuit.k, index);
        return;
    }
    // On success the dense scratch is freed and perm cleared, since the sparse solve uses neither.
    if (circuit.sparse->factor()) {
        ++m_factorCount;
        circuit.denseFallback = false;
        circuit.perm.clear();
        circuit.work.clear();
        circuit.work.shrink_to_fit();
        return;
    }
    // Singular: the dense factors skip a column without a pivot and leave a
    // zero diagonal's node at 0, as for a small circuit.
    circuit.denseFallback = true;
    // The sparse cells are copied into a dense block and factored into work, then the block is
    // released; work keeps the factors that solveLU reads until the next factorisation.
    circuit.sparse->toDense(circuit.block);
    circuit.work.resize(circuit.block.size());
    factorLU(circuit.k, index);
    circuit.block.clear();
    circuit.block.shrink_to_fit();
}

void CircMatrix::solveCircuit(int index)
{
    const Circuit& circuit = m_circuits[static_cast<std::size_t>(index)];
    if (circuit.sparse && !circuit.denseFallback)
        solveSparse(index);
    else
        solveLU(circuit.k, index);
}

void CircMatrix::solveSparse(int index)
{
    ++m_solveCount;
    Circuit& circuit = m_circuits[static_cast<std::size_t>(index)];
    const std::size_t k = static_cast<std::size_t>(circuit.k);
    // Solving in m_x leaves rhs untouched for the next current change.
    std::copy(circuit.rhs.begin(), circuit.rhs.end(), m_x.begin());
    circuit.sparse->solve(m_x);
    for (std::size_t r = 0; r < k; ++r)
        circuit.nodes[r]->setVolt(m_x[r]);
}

void CircMatrix::factorLU(int k, int index)
{
    Circuit& circuit = m_circuits[static_cast<std::size_t>(index)];
    circuit.perm.resize(static_cast<std::size_t>(std::max(k, 0)), 0);
    if (k <= 0)
        return;
    ++m_factorCount;

    const std::size_t n = static_cast<std::size_t>(k);
    std::vector<double>& a = circuit.work;
    // Factoring a copy keeps block as the admittances, while work ends up holding the multipliers
    // below the diagonal (unit diagonal implied) and U on and above it.
    std::copy(circuit.block.begin(), circuit.block.end(), a.begin());
    for (std::size_t r = 0; r < n; ++r)
        circuit.perm[r] = static_cast<int>(r);

    // The loop stops before the last column, whose diagonal is never pivot-checked; a zero there
    // is handled by solveLU.
    for (std::size_t j = 0; j + 1 < n; ++j) {
        std::size_t p = j;
        double largest = std::fabs(a[j * n + j]);
        for (std::size_t r = j + 1; r < n; ++r) {
            const double magnitude = std::fabs(a[r * n + j]);
            if (magnitude > largest) {
                largest = magnitude;
                p = r;
            }
        }
        // A column without any pivot is left as it is (singular or floating
        // sub-circuit): the rest still solves.
        if (largest == 0)
            continue;
        // Whole rows swap, earlier multipliers included, and perm records it: with k = 3 and the
        // largest entry of column 0 in row 2, perm goes from 0,1,2 to 2,1,0.
        if (p != j) {
            std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(j * n),
                             a.begin() + static_cast<std::ptrdiff_t>(j * n + n),
                             a.begin() + static_cast<std::ptrdiff_t>(p * n));
            std::swap(circuit.perm[j], circuit.perm[p]);
        }
        const double g = a[j * n + j];
        for (std::size_t l = j + 1; l < n; ++l) {
            // The multiplier is stored where the eliminated entry was.
            a[l * n + j] /= g;
            const double factor = a[l * n + j];
            for (std::size_t c = j + 1; c < n; ++c)
                a[l * n + c] -= factor * a[j * n + c];
        }
    }
}

bool CircMatrix::solveLU(int k, int index)
{
    if (k <= 0)
        return true;
    ++m_solveCount;
    Circuit& circuit = m_circuits[static_cast<std::size_t>(index)];
    const std::size_t n = static_cast<std::size_t>(k);
    const std::vector<double>& a = circuit.work;

    // Forward substitution: y starts as rhs reordered by perm and subtracts the lower multipliers;
    // the unit diagonal needs no division.
    for (std::size_t r = 0; r < n; ++r)
        m_y[r] = circuit.rhs[static_cast<std::size_t>(circuit.perm[r])];
    for (std::size_t r = 1; r < n; ++r) {
        double sum = 0;
        for (std::size_t c = 0; c < r; ++c)
            sum += a[r * n + c] * m_y[c];
        m_y[r] -= sum;
    }
    // Back substitution from the last row; a zero diagonal leaves that voltage at 0 instead of
    // dividing by it.
    for (std::size_t r = n; r-- > 0;) {
        double sum = 0;
        for (std::size_t c = r + 1; c < n; ++c)
            sum += a[r * n + c] * m_x[c];
        const double s = m_y[r] - sum;
        const double diagonal = a[r * n + r];
        m_x[r] = diagonal != 0 ? s / diagonal : 0;
    }
    // Position r is the r-th node in increasing number, as buildCircuit placed it.
    for (std::size_t r = 0; r < n; ++r)
        circuit.nodes[r]->setVolt(m_x[r]);
    return true;
}
