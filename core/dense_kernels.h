// Dense kernels shared by the network modules: an accumulating matrix
// product and a rank-one update, written with four-double vectors so that
// one source serves the baseline and the AVX2 code paths.
//
// Every element's sum runs over its summation index in increasing order,
// one product and one addition per term, so each path gives the same bits
// as the plain nested loops (the build uses -ffp-contract=off; the AVX2
// path is "avx2" without "fma", so no product is fused either way).
#ifndef NANOMEX_DENSE_KERNELS_H
#define NANOMEX_DENSE_KERNELS_H

#include "cpu.h"

#include <cstddef>

namespace dense {

typedef double v4d __attribute__((vector_size(32)));

// Four doubles at p, loaded or stored as a vector whatever p's alignment.
// (Macros rather than functions, so that no function takes or returns a
// vector in the baseline code; a copy through memcpy rather than a cast to an
// under-aligned vector type, which not every compiler honours.)
#define NANOMEX_LOAD4(p) \
    __extension__({ ::dense::v4d v4_; __builtin_memcpy(&v4_, (p), sizeof v4_); v4_; })
#define NANOMEX_STORE4(p, v) \
    do { const ::dense::v4d s4_ = (v); __builtin_memcpy((p), &s4_, sizeof s4_); } while (0)
#define NANOMEX_SPLAT4(x) {(x), (x), (x), (x)}

// C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in turn, for the
// 4*MV rows r and NR columns i of one tile.
//   A(r, q) = A[r + q*lda], B(q, i) = B[q*bq + i*bi], C(r, i) = C[r + i*ldc]
template <int MV, int NR>
__attribute__((always_inline)) inline void tile(const double* A, std::ptrdiff_t lda,
                                                const double* B, std::ptrdiff_t bq,
                                                std::ptrdiff_t bi, double* C,
                                                std::ptrdiff_t ldc, std::ptrdiff_t n)
{
    v4d acc[NR][MV];
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) acc[i][v] = NANOMEX_LOAD4(C + 4 * v + i * ldc);
    for (std::ptrdiff_t q = 0; q < n; ++q) {
        v4d a[MV];
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) a[v] = NANOMEX_LOAD4(A + 4 * v + q * lda);
        const double* b = B + q * bq;
#pragma GCC unroll 8
        for (int i = 0; i < NR; ++i) {
            const double bs = b[i * bi];
            const v4d bb = NANOMEX_SPLAT4(bs);
#pragma GCC unroll 4
            for (int v = 0; v < MV; ++v) acc[i][v] = a[v] * bb + acc[i][v];
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) NANOMEX_STORE4(C + 4 * v + i * ldc, acc[i][v]);
}

template <int MV>
__attribute__((always_inline)) inline void tile_row(int nr, const double* A, std::ptrdiff_t lda,
                                                    const double* B, std::ptrdiff_t bq,
                                                    std::ptrdiff_t bi, double* C,
                                                    std::ptrdiff_t ldc, std::ptrdiff_t n)
{
    switch (nr) {
    case 4: tile<MV, 4>(A, lda, B, bq, bi, C, ldc, n); break;
    case 3: tile<MV, 3>(A, lda, B, bq, bi, C, ldc, n); break;
    case 2: tile<MV, 2>(A, lda, B, bq, bi, C, ldc, n); break;
    default: tile<MV, 1>(A, lda, B, bq, bi, C, ldc, n); break;
    }
}

// C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in increasing order,
// for every row r < rows and column i < cols. rows must be a multiple of 4
// (pad A and C with rows that are read and written but not used).
__attribute__((always_inline)) inline void product_acc(int rows, int cols, std::ptrdiff_t n,
                                                       const double* A, std::ptrdiff_t lda,
                                                       const double* B, std::ptrdiff_t bq,
                                                       std::ptrdiff_t bi, double* C,
                                                       std::ptrdiff_t ldc)
{
    for (int i0 = 0; i0 < cols; i0 += 4) {
        const int nr = cols - i0 < 4 ? cols - i0 : 4;
        const double* Bi = B + i0 * bi;
        double* Ci = C + i0 * ldc;
        int r0 = 0;
        for (; r0 + 12 <= rows; r0 += 12) tile_row<3>(nr, A + r0, lda, Bi, bq, bi, Ci + r0, ldc, n);
        if (rows - r0 == 8) tile_row<2>(nr, A + r0, lda, Bi, bq, bi, Ci + r0, ldc, n);
        else if (rows - r0 == 4) tile_row<1>(nr, A + r0, lda, Bi, bq, bi, Ci + r0, ldc, n);
    }
}

// y[e] <- y[e] - a*x[e] for e = 0 .. n-1 (the product a*x[e], then the difference).
__attribute__((always_inline)) inline void sub_scaled(double* y, double a, const double* x,
                                                      std::ptrdiff_t n)
{
    const v4d av = NANOMEX_SPLAT4(a);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= n; e += 4) NANOMEX_STORE4(y + e, NANOMEX_LOAD4(y + e) - av * NANOMEX_LOAD4(x + e));
    for (; e < n; ++e) y[e] = y[e] - a * x[e];
}

// y[e] <- a*x[e] + y[e] for e = 0 .. n-1.
__attribute__((always_inline)) inline void add_scaled(double* y, double a, const double* x,
                                                      std::ptrdiff_t n)
{
    const v4d av = NANOMEX_SPLAT4(a);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= n; e += 4) NANOMEX_STORE4(y + e, av * NANOMEX_LOAD4(x + e) + NANOMEX_LOAD4(y + e));
    for (; e < n; ++e) y[e] = a * x[e] + y[e];
}

} // namespace dense

#endif
