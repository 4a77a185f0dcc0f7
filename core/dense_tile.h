// The micro-kernel of the dense products: an MR x NR tile of
//   C(r, i) <- A(r, q)*B(q, i) + C(r, i)   for q = 0 .. n-1 in turn,
// its MR rows (a multiple of 4, MR/4 vectors) and NR columns held in
// registers through the whole sum. How a step reaches A's column is a
// policy (the products' headers have one each: the panel in place, the
// packed groups, the packed groups' kept steps); this file holds what every
// product shares: the step, the tile around it and the choice of its width.
//
// Written over simd::v4d, so that one source serves the baseline and the
// AVX2 code paths (see simd.h). Every element's sum runs over q in
// increasing order, one product and one addition per term, so each path
// gives the same bits as the plain nested loops (the build uses
// -ffp-contract=off; the AVX2 path is "avx2" without "fma", so no product
// is fused either way).
#ifndef NANOMEX_DENSE_TILE_H
#define NANOMEX_DENSE_TILE_H

#include "simd.h"

#include <cstddef>

namespace dense {

using simd::v4d;

// The widest tile of MR rows that fits the 16 vector registers: MR/4*NR
// accumulators, MR/4 vectors of A and one of B.
template <int MR>
constexpr int widest_tile = MR == 12 ? 4 : 6;

// One step: acc[i][v] <- A[4v .. 4v+3]*b[i*bi] + acc[i][v] for the NR
// columns i and the MR/4 vectors v of rows (the product, then the sum).
template <int MR, int NR>
__attribute__((always_inline)) inline void tile_step(v4d (&acc)[NR][MR / 4], const double* A,
                                                     const double* b, std::ptrdiff_t bi)
{
    constexpr int MV = MR / 4;
    v4d av[MV];
#pragma GCC unroll 4
    for (int v = 0; v < MV; ++v) av[v] = NANOMEX_LOAD4(A + 4 * v);
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i) {
        const double bs = b[i * bi];
        const v4d bb = NANOMEX_SPLAT4(bs);
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) acc[i][v] = av[v] * bb + acc[i][v];
    }
}

// The tile: C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in turn,
// r < MR, i < NR, of which the first crows rows of C are read and stored;
//   B(q, i) = B[q*bq + i*bi];  C(r, i) = C[r + i*ldc];
// A's columns through the policy: a.steps<MR, NR>(acc, B, bq, bi, n) takes
// tile_step for each of the n steps in order.
template <int MR, int NR, class Columns>
__attribute__((always_inline)) inline void tile(const Columns& a, int crows, const double* B,
                                                std::ptrdiff_t bq, std::ptrdiff_t bi, double* C,
                                                std::ptrdiff_t ldc, std::ptrdiff_t n)
{
    static_assert(MR % 4 == 0 && MR >= 4 && MR <= 12, "MR: 4, 8 or 12 rows");
    constexpr int MV = MR / 4;
    // A tile with fewer rows of C goes through a local copy, so that acc
    // stays in registers either way.
    const bool partial = crows < MR;
    double part[MR * NR];
    const double* Cl = C;
    std::ptrdiff_t ldl = ldc;
    if (partial) {
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < MR; ++r) part[r + MR * i] = r < crows ? C[r + i * ldc] : 0.0;
        Cl = part;
        ldl = MR;
    }
    v4d acc[NR][MV];
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) acc[i][v] = NANOMEX_LOAD4(Cl + 4 * v + i * ldl);
    a.template steps<MR, NR>(acc, B, bq, bi, n);
    double* Cs = partial ? part : C;
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) NANOMEX_STORE4(Cs + 4 * v + i * ldl, acc[i][v]);
    if (partial)
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < crows; ++r) C[r + i * ldc] = part[r + MR * i];
}

// The tile for the last nr (1 .. NR) columns of C: the tile of nr columns.
template <int MR, int NR, class Columns>
__attribute__((always_inline)) inline void tile_upto(int nr, const Columns& a, int crows,
                                                     const double* B, std::ptrdiff_t bq,
                                                     std::ptrdiff_t bi, double* C,
                                                     std::ptrdiff_t ldc, std::ptrdiff_t n)
{
    if constexpr (NR > 1)
        if (nr < NR) return tile_upto<MR, NR - 1>(nr, a, crows, B, bq, bi, C, ldc, n);
    tile<MR, NR>(a, crows, B, bq, bi, C, ldc, n);
}

} // namespace dense

#endif
