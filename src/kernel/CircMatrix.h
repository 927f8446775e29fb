#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class SparseBlock;
class eNode;

// The nodal admittance matrix of a run. At the start of a run the nodes are
// split into independent circuits (groups joined by admittances or
// couplings); a node alone in its group solves itself. A circuit is refactored
// only when its admittances changed: a change of currents alone re-uses the
// stored factors.
//
// A circuit of up to kSparseThreshold nodes is a small dense system
// solved by LU factorisation with partial pivoting. A larger one is kept
// sparse and solved by a sparse LU (SparseBlock), which costs about the
// number of its connections instead of the cube and the square of its size;
// when that finds the circuit singular, the circuit is factored densely for
// that factorisation, so a zero pivot leaves its node at 0 as in the dense
// path.
class CircMatrix
{
public:
    // The new matrix becomes the one every node writes its row into.
    CircMatrix();
    ~CircMatrix();

    // Circuits of more nodes than this are kept sparse (chosen by benchmark:
    // below it the dense factors are as fast).
    static constexpr int kSparseThreshold = 16;

    CircMatrix(const CircMatrix&) = delete;
    CircMatrix& operator=(const CircMatrix&) = delete;

    // The matrix nodes write into: the last one built (none once destroyed).
    static CircMatrix* self() { return s_self.load(std::memory_order_acquire); }

    // Sizes the matrix for the run's nodes (index i holds the node numbered
    // i + 1) and analyses it.
    void createMatrix(std::vector<eNode*>& nodeList);
    // The analysis: splits the nodes into circuits and single nodes.
    void solveMatrix();
    // Refactors and solves the circuits whose admittances changed, re-solves
    // those whose currents changed, and hands the voltages to the nodes.
    bool solveCircuits();

    // Row writes of the nodes (numbers from 1). A cell outside the row's
    // circuit is never read, so it is not stored.
    void setCell(int row, int column, double value);
    // Inline: every window's current changes go through these.
    void setRhs(int row, double value)
    {
        if (row < 1 || row > m_size)
            return;
        const std::size_t index = static_cast<std::size_t>(row - 1);
        const int c = m_circuitOf[index];
        if (c >= 0)
            m_circuits[static_cast<std::size_t>(c)].rhs[static_cast<std::size_t>(m_positionOf[index])] = value;
    }
    void markAdmitChanged(int circuit)
    {
        if (circuit >= 0 && circuit < static_cast<int>(m_admitChangedBits.size()))
            m_admitChangedBits[static_cast<std::size_t>(circuit)] = 1;
    }
    void markCurrChanged(int circuit)
    {
        if (circuit >= 0 && circuit < static_cast<int>(m_currChangedBits.size()))
            m_currChangedBits[static_cast<std::size_t>(circuit)] = 1;
    }

    // The size above which the next analysis keeps circuits sparse (a seam
    // for tests and benchmarks; 0 keeps every circuit of two nodes or more
    // sparse).
    void setSparseThreshold(int nodes) { m_sparseThreshold = nodes; }

    int getSize() const { return m_size; }
    int getCircuitCount() const { return static_cast<int>(m_circuits.size()); }
    int getSingleCount() const { return m_singleCount; }
    // The nodes of a circuit in increasing node number.
    const std::vector<eNode*>& getCircuitNodes(int circuit) const;
    // After a dense factorisation: entry i is the original row now at
    // position i.
    const std::vector<int>& getPermutation(int circuit) const;
    // Whether the circuit is kept sparse, and whether its last
    // factorisation fell back to the dense one (it was singular).
    bool isSparse(int circuit) const;
    bool isDenseFallback(int circuit) const;
    // How many factorisations and solves ran since the matrix was built.
    std::uint64_t getFactorCount() const { return m_factorCount; }
    std::uint64_t getSolveCount() const { return m_solveCount; }

private:
    struct Circuit
    {
        Circuit();
        Circuit(Circuit&&) noexcept;
        Circuit& operator=(Circuit&&) noexcept;
        ~Circuit();

        int k = 0;
        std::vector<eNode*> nodes;  // in increasing node number
        std::vector<double> block;  // dense: k x k, row-major: the circuit's rows of the matrix
        std::vector<double> rhs;    // k
        std::vector<double> work;   // k x k, row-major: the dense LU factors
        std::vector<int> perm;
        std::unique_ptr<SparseBlock> sparse;  // the circuit's rows when kept sparse
        bool factored = false;                // has factors of this run
        bool denseFallback = false;           // sparse, but the factors are the dense ones
    };

    void collectCircuit(int number, std::vector<int>& group);
    Circuit buildCircuit(int c, const std::vector<int>& group);
    // Refactors circuit `index` (sparse or dense).
    void factorCircuit(int index);
    void solveCircuit(int index);
    void factorLU(int k, int circuit);
    bool solveLU(int k, int circuit);
    void solveSparse(int circuit);

    static std::atomic<CircMatrix*> s_self;

    int m_size = 0;
    std::vector<eNode*>* m_nodeList = nullptr;
    std::vector<Circuit> m_circuits;
    std::vector<unsigned char> m_admitChangedBits;
    std::vector<unsigned char> m_currChangedBits;
    // Per node number - 1: its circuit (-1 when single) and position in it.
    std::vector<int> m_circuitOf;
    std::vector<int> m_positionOf;
    // Analysis scratch: whether a node number is still to be grouped / in
    // the group being collected.
    std::vector<unsigned char> m_pending;
    std::vector<unsigned char> m_inGroup;
    int m_singleCount = 0;
    int m_sparseThreshold = kSparseThreshold;
    // Solve scratch, sized to the largest circuit.
    std::vector<double> m_y, m_x;
    std::uint64_t m_factorCount = 0;
    std::uint64_t m_solveCount = 0;
};
