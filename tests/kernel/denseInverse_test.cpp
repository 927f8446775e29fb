// The dense inverse of small matrices: known inverses, the product with the
// matrix giving the identity, and the matrices it refuses (singular, in need
// of row exchanges, not finite, of the wrong size, or with an inverse beyond
// the range of a double).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "kernel/denseInverse.h"

namespace {

struct InverseCase
{
    const char* name;
    std::size_t n;
    std::vector<double> matrix;  // row-major
    bool invertible;
    std::vector<double> expected;  // row-major
};

void PrintTo(const InverseCase& c, std::ostream* os)
{
    *os << c.name;
}

class DenseInverse : public ::testing::TestWithParam<InverseCase>
{
};

// Each element to 1e-12 of the largest expected magnitude, and the product
// with the matrix within the same of the identity.
TEST_P(DenseInverse, GivesTheKnownInverseOrRefuses)
{
    const InverseCase& c = GetParam();
    std::vector<double> inverse{42};
    const bool invertible = dense_inverse(c.matrix, c.n, inverse);
    EXPECT_EQ(invertible, c.invertible);
    if (!invertible) {
        EXPECT_TRUE(inverse.empty());
        return;
    }
    ASSERT_EQ(inverse.size(), c.expected.size());
    double scale = 0;
    for (double v : c.expected)
        scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < inverse.size(); ++i)
        EXPECT_NEAR(inverse[i], c.expected[i], 1e-12 * scale) << "element " << i;
    for (std::size_t i = 0; i < c.n; ++i) {
        for (std::size_t j = 0; j < c.n; ++j) {
            double sum = 0;
            for (std::size_t k = 0; k < c.n; ++k)
                sum += c.matrix[i * c.n + k] * inverse[k * c.n + j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12 * scale) << "row " << i << ", column " << j;
        }
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 1 / (1 - 0.99^2): two windings of 1 H coupled with k = 0.99.
constexpr double kCoupled = 1 / (1 - 0.99 * 0.99);

INSTANTIATE_TEST_SUITE_P(
    Kernel, DenseInverse,
    ::testing::Values(
        InverseCase{"Empty", 0, {}, true, {}}, InverseCase{"OneByOne", 1, {4}, true, {0.25}},
        InverseCase{"Identity3", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        InverseCase{"TwoByTwo", 2, {4, 7, 2, 6}, true, {0.6, -0.7, -0.2, 0.4}},
        InverseCase{
            "CoupledWindings", 2, {1, 0.99, 0.99, 1}, true, {kCoupled, -0.99 * kCoupled, -0.99 * kCoupled, kCoupled}},
        InverseCase{"ReversedWindingOfFourTimesTheInductance",
                    2,
                    {1, -1.98, -1.98, 4},
                    true,
                    {kCoupled, 0.495 * kCoupled, 0.495 * kCoupled, 0.25 * kCoupled}},
        InverseCase{"ThreeByThreeTridiagonal",
                    3,
                    {2, -1, 0, -1, 2, -1, 0, -1, 2},
                    true,
                    {0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75}},
        InverseCase{
            "ThreeByThreeUnsymmetric", 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}, true, {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
        InverseCase{"SingularRows", 2, {1, 2, 2, 4}, false, {}},
        InverseCase{"SingularAtTheLastPivot", 3, {1, 1, 1, 1, 2, 3, 2, 3, 4}, false, {}},
        InverseCase{"ZeroMatrix", 2, {0, 0, 0, 0}, false, {}},
        // Invertible, but only with rows exchanged: no pivoting, so refused.
        InverseCase{"ZeroFirstElement", 2, {0, 1, 1, 0}, false, {}},
        InverseCase{"InfiniteElement", 2, {kInf, 0, 0, 1}, false, {}},
        InverseCase{"NaNElement", 2, {1, kNaN, 0, 1}, false, {}},
        InverseCase{"InverseBeyondTheDoubleRange", 2, {1e-310, 0, 0, 1}, false, {}},
        InverseCase{"WrongSize", 2, {1, 0, 0}, false, {}}),
    tarnek_test::named_by(&InverseCase::name));

}  // namespace
