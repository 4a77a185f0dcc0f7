// The shared dense kernels on the baseline and the AVX2 code paths, against
// plain loops: the same bits on every path.
#include "dense_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<double>;

// C0 + A*B by the plain loops, each element's sum over q in increasing order:
// A rows x n (column q at A + q*rows), B(q, i) = B[q*bq + i*bi].
Vec plain_product(int rows, int cols, int n, const double* A, const Vec& B, std::ptrdiff_t bq,
                  std::ptrdiff_t bi, const Vec& C0)
{
    Vec C = C0;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < cols; ++i)
            for (int q = 0; q < n; ++q)
                C[r + rows * i] = A[r + rows * q] * B[q * bq + i * bi] + C[r + rows * i];
    return C;
}

__attribute__((always_inline)) inline void product_kernel(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                          std::ptrdiff_t n, const double* A,
                                                          std::ptrdiff_t q0, const double* B,
                                                          std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                          double* C, std::ptrdiff_t ldc, bool twelve)
{
    // A's tight storage: rows x (q0 + n), only its last columns are copied.
    Vec tail(size_t((rows + 3) / 4 * 4) * size_t(dense::tail_columns(rows, rows, q0 + n)));
    const dense::Panel a = dense::make_panel(A, rows, rows, q0 + n, tail.data());
    if (twelve)
        dense::product_acc_12(rows, cols, n, dense::columns_from(a, q0), B, bq, bi, C, ldc);
    else
        dense::product_acc(rows, cols, n, dense::columns_from(a, q0), B, bq, bi, C, ldc);
}

NANOMEX_DISPATCH(product, product_kernel,
                 (std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t n, const double* A,
                  std::ptrdiff_t q0, const double* B, std::ptrdiff_t bq, std::ptrdiff_t bi,
                  double* C, std::ptrdiff_t ldc, bool twelve),
                 (rows, cols, n, A, q0, B, bq, bi, C, ldc, twelve))

// Every row count (multiples of 4 and not, where the panel reads the next
// column or its padded tail), every tile width, sums over a stretch of A's
// columns that starts inside or past the padded tail, and B read by rows or
// by columns. Storage is exact, so a read past A's end shows under ASan.
TEST(DenseKernels, ProductGivesThePlainLoopsBitsOnEveryPath)
{
    std::mt19937 gen(5);
    std::normal_distribution<double> nd(0.0, 1.0);
    for (int rows : {1, 3, 4, 5, 8, 9, 10, 12, 20, 101})
        for (int cols : {1, 3, 6, 7, 13})
            for (int n : {0, 1, 5, 33})
                for (int q0 : {0, 2})
                    for (bool byRows : {false, true}) {
                        const int na = q0 + n;
                        Vec A(size_t(rows) * na), B(size_t(n) * cols), C0(size_t(rows) * cols);
                        for (double& v : A) v = nd(gen);
                        for (double& v : B) v = nd(gen);
                        for (double& v : C0) v = nd(gen);
                        const std::ptrdiff_t bq = byRows ? cols : 1, bi = byRows ? 1 : n;
                        const Vec want = plain_product(rows, cols, n, A.data() + rows * q0, B, bq, bi, C0);
                        auto check = [&](void (*fn)(std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t,
                                                    const double*, std::ptrdiff_t, const double*,
                                                    std::ptrdiff_t, std::ptrdiff_t, double*,
                                                    std::ptrdiff_t, bool),
                                         const char* path) {
                            // the 12-row tiles too, for the row counts they take
                            for (bool twelve : {false, true}) {
                                if (twelve && (rows <= 8 || rows > 12)) continue;
                                Vec got = C0;
                                fn(rows, cols, n, A.data(), q0, B.data(), bq, bi, got.data(), rows,
                                   twelve);
                                EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 8), 0)
                                    << path << " rows " << rows << " cols " << cols << " n " << n
                                    << " q0 " << q0 << " byRows " << byRows << " twelve " << twelve;
                            }
                        };
                        check(product_base, "baseline");
                        check(product, "dispatched");
#if NANOMEX_HAVE_AVX2_PATH
                        if (cpu_has_avx2()) check(product_avx2, "avx2");
#endif
                    }
}

template <int MV>
__attribute__((always_inline)) inline void packed_kernel(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                         std::ptrdiff_t n, const double* A,
                                                         const double* B, std::ptrdiff_t bq,
                                                         std::ptrdiff_t bi, double* C, bool copyB)
{
    // Groups one column further apart than needed, to show the group stride is kept.
    const std::ptrdiff_t R = 4 * MV, gs = R * (n + 1);
    Vec Ap(size_t((rows + R - 1) / R * gs) + 1), bbuf(size_t(6 * n) + 1);
    dense::pack_rows<MV>(A, rows, rows, n, Ap.data(), gs);
    dense::product_packed<MV>(rows, cols, n, Ap.data(), gs, B, bq, bi, C, rows,
                              copyB ? bbuf.data() : nullptr);
}

#define PACKED_PARAMS                                                                        \
    (std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t n, const double* A,            \
     const double* B, std::ptrdiff_t bq, std::ptrdiff_t bi, double* C, bool copyB)
#define PACKED_ARGS (rows, cols, n, A, B, bq, bi, C, copyB)
NANOMEX_DISPATCH(packed8, packed_kernel<2>, PACKED_PARAMS, PACKED_ARGS)
NANOMEX_DISPATCH(packed12, packed_kernel<3>, PACKED_PARAMS, PACKED_ARGS)

// The products over packed rows, in groups of 8 and of 12, with B read in
// place or copied column group by column group: the same bits as plain loops.
TEST(DenseKernels, PackedProductGivesThePlainLoopsBitsOnEveryPath)
{
    typedef void (*Fn) PACKED_PARAMS;
    struct Path { Fn fn; const char* name; };
    std::vector<Path> paths = {{packed8_base, "8 baseline"}, {packed8, "8 dispatched"},
                               {packed12_base, "12 baseline"}, {packed12, "12 dispatched"}};
#if NANOMEX_HAVE_AVX2_PATH
    if (cpu_has_avx2()) {
        paths.push_back({packed8_avx2, "8 avx2"});
        paths.push_back({packed12_avx2, "12 avx2"});
    }
#endif
    std::mt19937 gen(9);
    std::normal_distribution<double> nd(0.0, 1.0);
    for (int rows : {1, 7, 8, 10, 12, 13, 25})
        for (int cols : {1, 4, 6, 7, 13})
            for (int n : {0, 1, 9})
                for (bool byRows : {false, true})
                    for (bool copyB : {false, true}) {
                        Vec A(size_t(rows) * n), B(size_t(n) * cols), C0(size_t(rows) * cols);
                        for (double& v : A) v = nd(gen);
                        for (double& v : B) v = nd(gen);
                        for (double& v : C0) v = nd(gen);
                        const std::ptrdiff_t bq = byRows ? cols : 1, bi = byRows ? 1 : n;
                        const Vec want = plain_product(rows, cols, n, A.data(), B, bq, bi, C0);
                        for (const Path& p : paths) {
                            Vec got = C0;
                            p.fn(rows, cols, n, A.data(), B.data(), bq, bi, got.data(), copyB);
                            EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 8), 0)
                                << p.name << " rows " << rows << " cols " << cols << " n " << n
                                << " byRows " << byRows << " copyB " << copyB;
                        }
                    }
}

} // namespace
