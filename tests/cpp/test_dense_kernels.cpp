// The shared dense kernels on the baseline and the AVX2 code paths, against
// plain loops: the same bits on every path.
#include "dense_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<double>;

void product_base(int rows, int cols, int n, const double* A, int lda, const double* B,
                  std::ptrdiff_t bq, std::ptrdiff_t bi, double* C, int ldc)
{
    dense::product_acc(rows, cols, n, A, lda, B, bq, bi, C, ldc);
}
#if NANOMEX_HAVE_AVX2_PATH
NANOMEX_AVX2 void product_avx2(int rows, int cols, int n, const double* A, int lda,
                               const double* B, std::ptrdiff_t bq, std::ptrdiff_t bi, double* C,
                               int ldc)
{
    dense::product_acc(rows, cols, n, A, lda, B, bq, bi, C, ldc);
}
#endif

TEST(DenseKernels, ProductGivesThePlainLoopsBitsOnEveryPath)
{
    std::mt19937 gen(5);
    std::normal_distribution<double> nd(0.0, 1.0);
    for (int rows : {4, 8, 12, 20, 104})
        for (int cols : {1, 3, 4, 7})
            for (int n : {0, 1, 5, 33}) {
                Vec A(size_t(rows) * n), B(size_t(n) * cols), C0(size_t(rows) * cols);
                for (double& v : A) v = nd(gen);
                for (double& v : B) v = nd(gen);
                for (double& v : C0) v = nd(gen);
                Vec want = C0;
                for (int r = 0; r < rows; ++r)
                    for (int i = 0; i < cols; ++i)
                        for (int q = 0; q < n; ++q)
                            want[r + rows * i] = A[r + rows * q] * B[q + n * i] + want[r + rows * i];
                Vec got = C0;
                product_base(rows, cols, n, A.data(), rows, B.data(), 1, n, got.data(), rows);
                EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 8), 0);
#if NANOMEX_HAVE_AVX2_PATH
                if (cpu_has_avx2()) {
                    got = C0;
                    product_avx2(rows, cols, n, A.data(), rows, B.data(), 1, n, got.data(), rows);
                    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 8), 0);
                }
#endif
            }
}

} // namespace
