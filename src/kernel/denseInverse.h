#pragma once

#include <cstddef>
#include <vector>

// The inverse of the n x n matrix `matrix` (row-major), into `inverse`
// (row-major, n x n). The matrix is factorised in place into a unit lower
// and an upper triangle (Doolittle, column by column) without pivoting,
// which suits the symmetric positive definite matrices it is meant for
// (the inductances of coupled windings); each column of the identity is
// then solved for by forward and back substitution.
//
// Returns false, and leaves `inverse` empty, when `matrix` does not hold
// n x n elements, an element of it is not finite, a pivot is 0 or not
// finite (a singular matrix, or one that would need rows exchanged, such as
// one whose first element is 0), or an element of the inverse is not
// finite. A matrix of size 0 has an empty inverse.
bool dense_inverse(std::vector<double> matrix, std::size_t n, std::vector<double>& inverse);
