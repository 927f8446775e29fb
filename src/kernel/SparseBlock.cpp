/*
 * Keeps one circuit's matrix as compressed columns for KLU together with a row lookup, factors it
 * and solves with its own sweeps over copied-out factors. The constructor builds the pattern, and
 * set() writes values into it, rebuilding the pattern when a cell is new. factor() first tries a
 * refactorisation with the old pivot order and falls back to a full one; extractFactors() then
 * copies L, U, F, the permutations and the scales into plain arrays. solve() uses only those
 * arrays, so it gives the new values' answer only after a factor() that returned true.
 */
#include "kernel/SparseBlock.h"

#include <algorithm>
#include <stdexcept>

#include <suitesparse/klu.h>

namespace {

// A refactorisation with the previous pivot order is kept only while its
// pivots stay within this factor of the ones a full factorisation found
// (reciprocal condition estimates): values that changed a lot may need
// other pivots.
constexpr double kRefactorRcondRatio = 1e-3;

}  // namespace

// KLU's state: the settings, the symbolic analysis (tied to the pattern) and the numeric factors
// (tied to the values), both freed when the block goes.
struct SparseBlock::Klu
{
    klu_common common;
    klu_symbolic* symbolic = nullptr;
    klu_numeric* numeric = nullptr;
    // It is 0 when klu_rcond fails, and then any refactorisation with a non-negative estimate
    // passes the ratio test.
    double factorRcond = 0;  // of the last full factorisation
    // klu_extract's factors, kept so that a refactorisation allocates nothing.
    std::vector<int> lp, li, up, ui;
    std::vector<double> lx, ux;

    // klu_defaults must fill the settings before any other KLU call reads them.
    Klu() { klu_defaults(&common); }
    ~Klu()
    {
        if (numeric)
            klu_free_numeric(&numeric, &common);
        if (symbolic)
            klu_free_symbolic(&symbolic, &common);
    }
};

// Throws when k < 1 or the pattern does not have k rows; for example k = 3 needs three lists. No
// KLU analysis runs until the first factor().
SparseBlock::SparseBlock(int k, const std::vector<std::vector<int>>& pattern) : m_k(k), m_klu(std::make_unique<Klu>())
{
    if (k < 1 || static_cast<int>(pattern.size()) != k)
        throw std::invalid_argument("sparse block: pattern does not match its size");
    build(pattern);
}

SparseBlock::~SparseBlock() = default;

// Example: k = 2 with pattern {{1}, {}} gives rows {0,1} and {1}, column starts [0,1,3], m_rows
// [0,0,1], row starts [0,2,3], row columns [0,1,1] and row slots [0,1,2].
void SparseBlock::build(const std::vector<std::vector<int>>& pattern)
{
    const std::size_t k = static_cast<std::size_t>(m_k);
    // Per row: its diagonal and written columns, ascending and unique.
    std::vector<std::vector<int>> rows(k);
    std::size_t count = 0;
    for (std::size_t r = 0; r < k; ++r) {
        rows[r] = pattern[r];
        // The diagonal is added to every row, so each row and column has at least one cell.
        rows[r].push_back(static_cast<int>(r));
        std::sort(rows[r].begin(), rows[r].end());
        rows[r].erase(std::unique(rows[r].begin(), rows[r].end()), rows[r].end());
        count += rows[r].size();
    }

    // This is a counting sort: the counts are shifted one place, so the prefix sums below turn
    // them into each column's start.
    m_columnStart.assign(k + 1, 0);
    for (const std::vector<int>& columns : rows)
        for (int c : columns)
            ++m_columnStart[static_cast<std::size_t>(c) + 1];
    for (std::size_t c = 0; c < k; ++c)
        m_columnStart[c + 1] += m_columnStart[c];

    m_rows.assign(count, 0);
    m_values.assign(count, 0.0);
    m_rowStart.assign(k + 1, 0);
    m_rowColumns.clear();
    m_rowSlots.clear();
    m_rowColumns.reserve(count);
    m_rowSlots.reserve(count);
    // The next free slot of each column, starting at the column's start.
    std::vector<int> fill(m_columnStart.begin(), m_columnStart.end() - 1);
    // Rows in ascending order keep each column's rows ascending.
    for (std::size_t r = 0; r < k; ++r) {
        for (int c : rows[r]) {
            const int slot = fill[static_cast<std::size_t>(c)]++;
            m_rows[static_cast<std::size_t>(slot)] = static_cast<int>(r);
            m_rowColumns.push_back(c);
            m_rowSlots.push_back(slot);
        }
        m_rowStart[r + 1] = static_cast<int>(m_rowColumns.size());
    }
}

// This is a binary search, which is only valid because build() sorted each row's columns. With the
// example above, find(0, 1) searches columns [0,1], finds index 1 and returns slot 1.
std::ptrdiff_t SparseBlock::find(int row, int column) const
{
    const auto begin = m_rowColumns.begin() + m_rowStart[static_cast<std::size_t>(row)];
    const auto end = m_rowColumns.begin() + m_rowStart[static_cast<std::size_t>(row) + 1];
    const auto it = std::lower_bound(begin, end, column);
    if (it == end || *it != column)
        return -1;
    return m_rowSlots[static_cast<std::size_t>(it - m_rowColumns.begin())];
}

// Writing a value leaves the factors as they are, so a factor() must follow before solve()
// reflects it. A new cell costs a full rebuild.
void SparseBlock::set(int row, int column, double value)
{
    std::ptrdiff_t slot = find(row, column);
    if (slot < 0) {
        // Rebuild with the new cell, keeping every value.
        const std::size_t k = static_cast<std::size_t>(m_k);
        std::vector<std::vector<int>> pattern(k);
        std::vector<std::vector<double>> values(k);
        for (std::size_t r = 0; r < k; ++r) {
            for (int i = m_rowStart[r]; i < m_rowStart[r + 1]; ++i) {
                pattern[r].push_back(m_rowColumns[static_cast<std::size_t>(i)]);
                values[r].push_back(m_values[static_cast<std::size_t>(m_rowSlots[static_cast<std::size_t>(i)])]);
            }
        }
        pattern[static_cast<std::size_t>(row)].push_back(column);
        // The numeric factors and the symbolic analysis both describe the old column layout, so
        // both go and the next factor() analyses again.
        dropFactors();
        if (m_klu->symbolic)
            klu_free_symbolic(&m_klu->symbolic, &m_klu->common);
        build(pattern);
        for (std::size_t r = 0; r < k; ++r)
            for (std::size_t i = 0; i < values[r].size(); ++i)
                m_values[static_cast<std::size_t>(find(static_cast<int>(r), pattern[r][i]))] = values[r][i];
        slot = find(row, column);
    }
    m_values[static_cast<std::size_t>(slot)] = value;
}

// Only the numeric factors go: the analysis stays valid while the pattern does.
void SparseBlock::dropFactors()
{
    if (m_klu->numeric)
        klu_free_numeric(&m_klu->numeric, &m_klu->common);
}

// A refactorisation is kept only if it succeeds with status OK, its condition estimate is computed
// and is at least 1e-3 of the last full factorisation's, and extraction works. For example, with
// factorRcond = 1e-2 it needs rcond >= 1e-5. Otherwise a full factorisation runs, reusing the
// analysis when there is one.
bool SparseBlock::factor()
{
    Klu& klu = *m_klu;
    int* ap = m_columnStart.data();
    int* ai = m_rows.data();
    double* ax = m_values.data();

    if (klu.numeric) {
        if (klu_refactor(ap, ai, ax, klu.symbolic, klu.numeric, &klu.common) && klu.common.status == KLU_OK
            && klu_rcond(klu.symbolic, klu.numeric, &klu.common)
            && klu.common.rcond >= kRefactorRcondRatio * klu.factorRcond && extractFactors())
            return true;
        dropFactors();
    }
    if (!klu.symbolic) {
        // If the analysis fails, false is returned with no factors.
        klu.symbolic = klu_analyze(m_k, ap, ai, &klu.common);
        if (!klu.symbolic)
            return false;
    }
    klu.numeric = klu_factor(ap, ai, ax, klu.symbolic, &klu.common);
    // A singular matrix or a bad status leaves no numeric factors, so solve() then returns without
    // touching its input.
    if (!klu.numeric || klu.common.status != KLU_OK) {
        dropFactors();
        return false;
    }
    klu.factorRcond = klu_rcond(klu.symbolic, klu.numeric, &klu.common) ? klu.common.rcond : 0.0;
    if (!extractFactors()) {
        dropFactors();
        return false;
    }
    return true;
}

// The buffers are sized from the factor counts (lnz, unz, nzoff) and the block count. The Klu
// vectors keep their capacity between calls.
bool SparseBlock::extractFactors()
{
    Klu& klu = *m_klu;
    const std::size_t k = static_cast<std::size_t>(m_k);
    const std::size_t lnz = static_cast<std::size_t>(klu.numeric->lnz);
    const std::size_t unz = static_cast<std::size_t>(klu.numeric->unz);
    const std::size_t fnz = static_cast<std::size_t>(klu.numeric->nzoff);
    const std::size_t blocks = static_cast<std::size_t>(klu.symbolic->nblocks);
    std::vector<int>& lp = klu.lp;
    std::vector<int>& li = klu.li;
    std::vector<int>& up = klu.up;
    std::vector<int>& ui = klu.ui;
    std::vector<double>& lx = klu.lx;
    std::vector<double>& ux = klu.ux;
    lp.resize(k + 1);
    li.resize(lnz);
    up.resize(k + 1);
    ui.resize(unz);
    lx.resize(lnz);
    ux.resize(unz);
    m_fStart.assign(k + 1, 0);
    m_fRows.assign(fnz, 0);
    m_fValues.assign(fnz, 0.0);
    m_rowPerm.assign(k, 0);
    m_columnPerm.assign(k, 0);
    m_rowScale.assign(k, 1.0);
    m_blockStart.assign(blocks + 1, 0);
    if (!klu_extract(klu.numeric, klu.symbolic, lp.data(), li.data(), lx.data(), up.data(), ui.data(), ux.data(),
                     m_fStart.data(), m_fRows.data(), m_fValues.data(), m_rowPerm.data(), m_columnPerm.data(),
                     m_rowScale.data(), m_blockStart.data(), &klu.common))
        return false;
    // Rows are divided by their scale factors (given in pivot order): the
    // solve multiplies by the reciprocals, as it does by U's diagonal's.
    if (klu.common.scale > 0) {
        for (double& factor : m_rowScale)
            factor = 1.0 / factor;
    } else {
        std::fill(m_rowScale.begin(), m_rowScale.end(), 1.0);
    }

    // Both triangles without their diagonals; U's diagonal apart.
    m_lStart.assign(k + 1, 0);
    m_uStart.assign(k + 1, 0);
    m_lRows.clear();
    m_lValues.clear();
    m_uRows.clear();
    m_uValues.clear();
    m_uInverse.assign(k, 0.0);
    // Per column, L's unit diagonal is dropped and U's diagonal is kept apart as a reciprocal, so
    // the sweeps below multiply and never divide.
    for (std::size_t c = 0; c < k; ++c) {
        for (int p = lp[c]; p < lp[c + 1]; ++p) {
            if (static_cast<std::size_t>(li[static_cast<std::size_t>(p)]) != c) {
                m_lRows.push_back(li[static_cast<std::size_t>(p)]);
                m_lValues.push_back(lx[static_cast<std::size_t>(p)]);
            }
        }
        m_lStart[c + 1] = static_cast<int>(m_lRows.size());
        for (int p = up[c]; p < up[c + 1]; ++p) {
            if (static_cast<std::size_t>(ui[static_cast<std::size_t>(p)]) == c) {
                m_uInverse[c] = 1.0 / ux[static_cast<std::size_t>(p)];
            } else {
                m_uRows.push_back(ui[static_cast<std::size_t>(p)]);
                m_uValues.push_back(ux[static_cast<std::size_t>(p)]);
            }
        }
        m_uStart[c + 1] = static_cast<int>(m_uRows.size());
    }
    m_work.assign(k, 0.0);
    return true;
}

// Returns with rhs unchanged when there are no factors or rhs holds fewer than k values. Entries
// past k are never touched.
void SparseBlock::solve(std::vector<double>& rhs)
{
    if (!m_klu->numeric || static_cast<int>(rhs.size()) < m_k)
        return;
    const std::size_t k = static_cast<std::size_t>(m_k);
    double* x = m_work.data();
    for (std::size_t i = 0; i < k; ++i) {
        // Row i of the permuted system takes the right-hand side's row m_rowPerm[i], multiplied by
        // the reciprocal scale.
        x[i] = rhs[static_cast<std::size_t>(m_rowPerm[i])] * m_rowScale[i];
    }
    // Block by block from the last: the blocks after a block are solved
    // when its entries above the diagonal blocks are taken off.
    for (std::size_t b = m_blockStart.size() - 1; b-- > 0;) {
        const std::size_t first = static_cast<std::size_t>(m_blockStart[b]);
        const std::size_t end = static_cast<std::size_t>(m_blockStart[b + 1]);
        // The forward sweep needs no division because L's diagonal is 1.
        for (std::size_t c = first; c < end; ++c) {  // L, unit diagonal
            const double value = x[c];
            for (int p = m_lStart[c]; p < m_lStart[c + 1]; ++p)
                x[m_lRows[static_cast<std::size_t>(p)]] -= m_lValues[static_cast<std::size_t>(p)] * value;
        }
        // The backward sweep: each unknown is fixed first, and then its column is taken off the
        // rows above it.
        for (std::size_t c = end; c-- > first;) {  // U
            const double value = x[c] * m_uInverse[c];
            x[c] = value;
            for (int p = m_uStart[c]; p < m_uStart[c + 1]; ++p)
                x[m_uRows[static_cast<std::size_t>(p)]] -= m_uValues[static_cast<std::size_t>(p)] * value;
        }
        // F's rows belong to earlier blocks, which the next iterations solve with these
        // contributions already subtracted.
        for (std::size_t c = first; c < end; ++c) {  // F
            const double value = x[c];
            for (int p = m_fStart[c]; p < m_fStart[c + 1]; ++p)
                x[m_fRows[static_cast<std::size_t>(p)]] -= m_fValues[static_cast<std::size_t>(p)] * value;
        }
    }
    // x is in pivot column order, and the column permutation puts each unknown back at its own
    // position.
    for (std::size_t i = 0; i < k; ++i)
        rhs[static_cast<std::size_t>(m_columnPerm[i])] = x[i];
}

// Cells outside the pattern are 0. For example, with k = 2, cell (0, 1) lands at out[1].
void SparseBlock::toDense(std::vector<double>& out) const
{
    const std::size_t k = static_cast<std::size_t>(m_k);
    out.assign(k * k, 0.0);
    for (std::size_t c = 0; c < k; ++c)
        for (int i = m_columnStart[c]; i < m_columnStart[c + 1]; ++i)
            out[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(i)]) * k + c] =
                m_values[static_cast<std::size_t>(i)];
}
