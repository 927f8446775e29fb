/*
 * Inverts a dense matrix by Doolittle LU without row exchanges, then solves for each identity
 * column by substitution.
 */
#include "kernel/denseInverse.h"

#include <cmath>

// The matrix is taken by value because the factorisation overwrites it.
bool dense_inverse(std::vector<double> matrix, std::size_t n, std::vector<double>& inverse)
{
    inverse.clear();
    if (matrix.size() != n * n)
        return false;
    for (double element : matrix) {
        if (!std::isfinite(element))
            return false;
    }

    std::vector<double>& lu = matrix;
    auto at = [&lu, n](std::size_t i, std::size_t j) -> double& { return lu[i * n + j]; };
    // Column j first gets U's rows 0..j, then L's multipliers below the diagonal, each divided by
    // the new pivot.
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i <= j; ++i) {
            double sum = at(i, j);
            for (std::size_t k = 0; k < i; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        const double pivot = at(j, j);
        // With no pivoting, [[0,1],[1,0]] fails here at the first pivot even though it has an
        // inverse.
        if (pivot == 0 || !std::isfinite(pivot))
            return false;
        for (std::size_t i = j + 1; i < n; ++i) {
            double sum = at(i, j);
            for (std::size_t k = 0; k < j; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum / pivot;
        }
    }

    std::vector<double> result(n * n);
    std::vector<double> x(n);
    // For identity column j: a forward substitution with unit L, which needs no division, then a
    // backward one with U.
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            double sum = i == j ? 1.0 : 0.0;
            for (std::size_t k = 0; k < i; ++k)
                sum -= at(i, k) * x[k];
            x[i] = sum;
        }
        for (std::size_t i = n; i-- > 0;) {
            double sum = x[i];
            for (std::size_t k = i + 1; k < n; ++k)
                sum -= at(i, k) * x[k];
            x[i] = sum / at(i, i);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(x[i]))
                return false;
            result[i * n + j] = x[i];
        }
    }
    // `inverse` is assigned only on success, so every early return leaves it as it was cleared at
    // the start.
    inverse = std::move(result);
    return true;
}
