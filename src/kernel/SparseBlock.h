#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// One independent circuit of the matrix kept as a sparse matrix and solved
// by a sparse LU made for circuit matrices (KLU). The pattern is the one the
// nodes' rows can write (their diagonal and every connected node), fixed at
// the analysis; the symbolic analysis runs once per pattern, and a change of
// values refactors with the pivot order found last unless that has become
// poor. Positions are the circuit's own (0 .. k-1).
//
// Threads: built at a run's start, then used by the step only.
class SparseBlock
{
public:
    // `pattern[r]` lists the columns row r writes besides its diagonal.
    SparseBlock(int k, const std::vector<std::vector<int>>& pattern);
    ~SparseBlock();

    SparseBlock(const SparseBlock&) = delete;
    SparseBlock& operator=(const SparseBlock&) = delete;

    // A cell outside the pattern joins it (the next factorisation analyses
    // the new pattern).
    void set(int row, int column, double value);

    // Factors the present values. False when the matrix is singular (a zero
    // pivot): there are no factors then.
    bool factor();
    // Solves in place with the factors of the last successful factor().
    void solve(std::vector<double>& rhs);

    // The block as a k x k row-major array.
    void toDense(std::vector<double>& out) const;

private:
    struct Klu;

    // Copies the factors out of KLU into the plain arrays the solve walks
    // (its own solve pays for its packed storage on every column).
    bool extractFactors();
    // The slot of (row, column) in the values, or -1.
    std::ptrdiff_t find(int row, int column) const;
    // Builds the compressed columns and the row lookup from the pattern.
    void build(const std::vector<std::vector<int>>& pattern);
    void dropFactors();

    int m_k;
    // Compressed columns: column c holds rows m_rows[m_columnStart[c] ..
    // m_columnStart[c + 1]), ascending, with their values alongside.
    std::vector<int> m_columnStart;
    std::vector<int> m_rows;
    std::vector<double> m_values;
    // Row lookup: row r writes columns m_rowColumns[m_rowStart[r] ..
    // m_rowStart[r + 1]), ascending, whose values sit at m_rowSlots.
    std::vector<int> m_rowStart;
    std::vector<int> m_rowColumns;
    std::vector<int> m_rowSlots;
    std::unique_ptr<Klu> m_klu;

    // The factors of the permuted, scaled matrix, (Rs \ A)(P, Q) = L U + F,
    // block upper triangular: blocks m_blockStart[b] .. m_blockStart[b + 1].
    // L without its unit diagonal and U without its diagonal (kept as
    // reciprocals), by column;
    // F holds the entries above the diagonal blocks, by column.
    std::vector<int> m_lStart, m_lRows, m_uStart, m_uRows, m_fStart, m_fRows;
    std::vector<double> m_lValues, m_uValues, m_uInverse, m_fValues;
    std::vector<int> m_rowPerm, m_columnPerm, m_blockStart;
    std::vector<double> m_rowScale;  // 1 / Rs, in pivot order
    std::vector<double> m_work;      // solve scratch
};
