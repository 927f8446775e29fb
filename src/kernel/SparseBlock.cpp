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

struct SparseBlock::Klu
{
    klu_common common;
    klu_symbolic* symbolic = nullptr;
    klu_numeric* numeric = nullptr;
    double factorRcond = 0;  // of the last full factorisation

    Klu() { klu_defaults(&common); }
    ~Klu()
    {
        if (numeric)
            klu_free_numeric(&numeric, &common);
        if (symbolic)
            klu_free_symbolic(&symbolic, &common);
    }
};

SparseBlock::SparseBlock(int k, const std::vector<std::vector<int>>& pattern) : m_k(k), m_klu(std::make_unique<Klu>())
{
    if (k < 1 || static_cast<int>(pattern.size()) != k)
        throw std::invalid_argument("sparse block: pattern does not match its size");
    build(pattern);
}

SparseBlock::~SparseBlock() = default;

void SparseBlock::build(const std::vector<std::vector<int>>& pattern)
{
    const std::size_t k = static_cast<std::size_t>(m_k);
    // Per row: its diagonal and written columns, ascending and unique.
    std::vector<std::vector<int>> rows(k);
    std::size_t count = 0;
    for (std::size_t r = 0; r < k; ++r) {
        rows[r] = pattern[r];
        rows[r].push_back(static_cast<int>(r));
        std::sort(rows[r].begin(), rows[r].end());
        rows[r].erase(std::unique(rows[r].begin(), rows[r].end()), rows[r].end());
        count += rows[r].size();
    }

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

std::ptrdiff_t SparseBlock::find(int row, int column) const
{
    const auto begin = m_rowColumns.begin() + m_rowStart[static_cast<std::size_t>(row)];
    const auto end = m_rowColumns.begin() + m_rowStart[static_cast<std::size_t>(row) + 1];
    const auto it = std::lower_bound(begin, end, column);
    if (it == end || *it != column)
        return -1;
    return m_rowSlots[static_cast<std::size_t>(it - m_rowColumns.begin())];
}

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

double SparseBlock::get(int row, int column) const
{
    const std::ptrdiff_t slot = find(row, column);
    return slot < 0 ? 0.0 : m_values[static_cast<std::size_t>(slot)];
}

void SparseBlock::dropFactors()
{
    if (m_klu->numeric)
        klu_free_numeric(&m_klu->numeric, &m_klu->common);
}

bool SparseBlock::factor()
{
    Klu& klu = *m_klu;
    int* ap = m_columnStart.data();
    int* ai = m_rows.data();
    double* ax = m_values.data();

    if (klu.numeric) {
        if (klu_refactor(ap, ai, ax, klu.symbolic, klu.numeric, &klu.common) && klu.common.status == KLU_OK
            && klu_rcond(klu.symbolic, klu.numeric, &klu.common)
            && klu.common.rcond >= kRefactorRcondRatio * klu.factorRcond)
            return true;
        dropFactors();
    }
    if (!klu.symbolic) {
        klu.symbolic = klu_analyze(m_k, ap, ai, &klu.common);
        if (!klu.symbolic)
            return false;
    }
    klu.numeric = klu_factor(ap, ai, ax, klu.symbolic, &klu.common);
    if (!klu.numeric || klu.common.status != KLU_OK) {
        dropFactors();
        return false;
    }
    klu.factorRcond = klu_rcond(klu.symbolic, klu.numeric, &klu.common) ? klu.common.rcond : 0.0;
    return true;
}

void SparseBlock::solve(std::vector<double>& rhs)
{
    Klu& klu = *m_klu;
    if (!klu.numeric || static_cast<int>(rhs.size()) < m_k)
        return;
    klu_solve(klu.symbolic, klu.numeric, m_k, 1, rhs.data(), &klu.common);
}

void SparseBlock::toDense(std::vector<double>& out) const
{
    const std::size_t k = static_cast<std::size_t>(m_k);
    out.assign(k * k, 0.0);
    for (std::size_t c = 0; c < k; ++c)
        for (int i = m_columnStart[c]; i < m_columnStart[c + 1]; ++i)
            out[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(i)]) * k + c] =
                m_values[static_cast<std::size_t>(i)];
}
