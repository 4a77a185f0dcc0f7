// The shared dense kernels on the baseline and the AVX2 code paths, against
// plain loops: the same bits on every path.
#include "dense_packed.h"
#include "dense_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<double>;

// One product's operands, drawn at random, and C0 + A*B by the plain loops,
// each element's sum over q in increasing order: A rows x n (column q at
// A + q*rows), B(q, i) = B[q*bq + i*bi] (read by rows or by columns), C0
// rows x cols. Storage is exact, so a read past A's end shows under ASan.
struct Product {
    std::ptrdiff_t bq, bi;
    Vec A, B, C0, want;
    Product(std::mt19937& gen, int rows, int cols, int n, bool byRows)
        : bq(byRows ? cols : 1), bi(byRows ? 1 : n), A(size_t(rows) * n), B(size_t(n) * cols),
          C0(size_t(rows) * cols)
    {
        std::normal_distribution<double> nd(0.0, 1.0);
        for (double& v : A) v = nd(gen);
        for (double& v : B) v = nd(gen);
        for (double& v : C0) v = nd(gen);
        want = C0;
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < cols; ++i)
                for (int q = 0; q < n; ++q)
                    want[r + rows * i] = A[r + rows * q] * B[q * bq + i * bi] + want[r + rows * i];
    }
};

__attribute__((always_inline)) inline void product_kernel(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                          std::ptrdiff_t n, const double* A,
                                                          const double* B,
                                                          std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                          double* C, std::ptrdiff_t ldc, bool twelve)
{
    // A's tight storage: rows x n, only its last columns are copied.
    Vec tail(size_t((rows + 3) / 4 * 4) * size_t(dense::tail_columns(rows, rows, n)));
    const dense::Panel a = dense::make_panel(A, rows, rows, n, tail.data());
    if (twelve)
        dense::product_panel_12(rows, cols, n, a, B, bq, bi, C, ldc);
    else
        dense::product_panel(rows, cols, n, a, B, bq, bi, C, ldc);
}

NANOMEX_DISPATCH(product, product_kernel,
                 (std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t n, const double* A,
                  const double* B, std::ptrdiff_t bq, std::ptrdiff_t bi, double* C,
                  std::ptrdiff_t ldc, bool twelve),
                 (rows, cols, n, A, B, bq, bi, C, ldc, twelve))

// Every row count (multiples of 4 and not, where the panel reads the next
// column or its padded tail), every tile width, and B read by rows or by
// columns.
TEST(DenseKernels, ProductGivesThePlainLoopsBitsOnEveryPath)
{
    std::mt19937 gen(5);
    for (int rows : {1, 3, 4, 5, 8, 9, 10, 12, 20, 101})
        for (int cols : {1, 3, 6, 7, 13})
            for (int n : {0, 1, 5, 33})
                for (bool byRows : {false, true}) {
                    const Product c(gen, rows, cols, n, byRows);
                    auto check = [&](void (*fn)(std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t,
                                                const double*, const double*, std::ptrdiff_t,
                                                std::ptrdiff_t, double*, std::ptrdiff_t, bool),
                                     const char* path) {
                        // the 12-row tiles too, for the row counts they take
                        for (bool twelve : {false, true}) {
                            if (twelve && (rows <= 8 || rows > 12)) continue;
                            Vec got = c.C0;
                            fn(rows, cols, n, c.A.data(), c.B.data(), c.bq, c.bi, got.data(), rows,
                               twelve);
                            EXPECT_EQ(std::memcmp(got.data(), c.want.data(), c.want.size() * 8), 0)
                                << path << " rows " << rows << " cols " << cols << " n " << n
                                << " byRows " << byRows << " twelve " << twelve;
                        }
                    };
                    check(product_base, "baseline");
                    check(product, "dispatched");
#if NANOMEX_HAVE_AVX2_PATH
                    if (cpu_has_avx2()) check(product_avx2, "avx2");
#endif
                }
}

template <int MR>
__attribute__((always_inline)) inline void packed_kernel(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                         std::ptrdiff_t n, const double* A,
                                                         const double* B, std::ptrdiff_t bq,
                                                         std::ptrdiff_t bi, double* C, bool copyB)
{
    // Groups one column further apart than needed, to show the group stride is kept.
    const std::ptrdiff_t gs = MR * (n + 1);
    Vec Ap(size_t((rows + MR - 1) / MR * gs) + 1), bbuf(size_t(6 * n) + 1);
    dense::pack_rows<MR>(A, rows, rows, n, Ap.data(), gs);
    dense::product_packed<MR>(rows, cols, n, Ap.data(), gs, B, bq, bi, C, rows,
                              copyB ? bbuf.data() : nullptr);
}

#define PACKED_PARAMS                                                                        \
    (std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t n, const double* A,            \
     const double* B, std::ptrdiff_t bq, std::ptrdiff_t bi, double* C, bool copyB)
#define PACKED_ARGS (rows, cols, n, A, B, bq, bi, C, copyB)
NANOMEX_DISPATCH(packed8, packed_kernel<8>, PACKED_PARAMS, PACKED_ARGS)
NANOMEX_DISPATCH(packed12, packed_kernel<12>, PACKED_PARAMS, PACKED_ARGS)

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
    for (int rows : {1, 7, 8, 10, 12, 13, 25})
        for (int cols : {1, 4, 6, 7, 13})
            for (int n : {0, 1, 9})
                for (bool byRows : {false, true})
                    for (bool copyB : {false, true}) {
                        const Product c(gen, rows, cols, n, byRows);
                        for (const Path& p : paths) {
                            Vec got = c.C0;
                            p.fn(rows, cols, n, c.A.data(), c.B.data(), c.bq, c.bi, got.data(), copyB);
                            EXPECT_EQ(std::memcmp(got.data(), c.want.data(), c.want.size() * 8), 0)
                                << p.name << " rows " << rows << " cols " << cols << " n " << n
                                << " byRows " << byRows << " copyB " << copyB;
                        }
                    }
}

} // namespace
