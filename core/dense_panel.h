// The product over an A read in place: C <- A*B + C with A's columns reached
// through a panel, whole vectors of rows at a time, in tiles of MR x NR
// (dense_tile.h).
#ifndef NANOMEX_DENSE_PANEL_H
#define NANOMEX_DENSE_PANEL_H

#include "dense_tile.h"

#include <cstddef>

namespace dense {

// Rows rp = rows rounded up to a multiple of 4 of the columns of a matrix A
// (column q at A + q*lda), read a whole vector at a time. The lanes beyond
// `rows` only feed results that are never stored, so for a column q with a
// next column they may read into it; only the last columns, whose padded
// reads would pass the end of A's lda*(n-1) + rows elements, are read from a
// padded copy instead: column q >= split at tail + (q - split)*rp.
struct Panel {
    const double* A;
    std::ptrdiff_t lda;
    const double* tail;
    std::ptrdiff_t split;
    std::ptrdiff_t rp;
};

// How many of the last of n columns (rows used, lda apart) need the padded
// copy: 0 when rows is a multiple of 4, at most 3.
inline std::ptrdiff_t tail_columns(std::ptrdiff_t rows, std::ptrdiff_t lda, std::ptrdiff_t n)
{
    const std::ptrdiff_t extra = (rows + 3) / 4 * 4 - rows;
    if (extra == 0 || n == 0) return 0;
    const std::ptrdiff_t t = (extra + lda - 1) / lda;
    return t < n ? t : n;
}

// Fills `tail` (tail_columns(...) * rp doubles) with the last columns of A,
// zero-padded, and returns the panel.
inline Panel make_panel(const double* A, std::ptrdiff_t rows, std::ptrdiff_t lda, std::ptrdiff_t n,
                        double* tail)
{
    const std::ptrdiff_t rp = (rows + 3) / 4 * 4;
    const std::ptrdiff_t nt = tail_columns(rows, lda, n);
    const std::ptrdiff_t split = n - nt;
    for (std::ptrdiff_t q = 0; q < nt; ++q)
        for (std::ptrdiff_t r = 0; r < rp; ++r)
            tail[r + q * rp] = r < rows ? A[r + (split + q) * lda] : 0.0;
    return Panel{A, lda, tail, split, rp};
}

// The tile's policy for a panel: rows r0 .. r0 + MR - 1 of A's columns, in
// place up to the split, then from the padded copy.
struct PanelColumns {
    const Panel& a;
    std::ptrdiff_t r0;

    template <int MR, int NR>
    __attribute__((always_inline)) void steps(v4d (&acc)[NR][MR / 4], const double* B,
                                              std::ptrdiff_t bq, std::ptrdiff_t bi,
                                              std::ptrdiff_t n) const
    {
        // (No pointer is formed into a part of the panel that is not read: A
        // or the tail may be null when it has no columns.)
        const std::ptrdiff_t split = a.split < n ? a.split : n;
        const double* A = split > 0 ? a.A + r0 : nullptr;
        for (std::ptrdiff_t q = 0; q < split; ++q, A += a.lda) tile_step<MR, NR>(acc, A, B + q * bq, bi);
        A = split < n ? a.tail + r0 : nullptr;
        for (std::ptrdiff_t q = split; q < n; ++q, A += a.rp) tile_step<MR, NR>(acc, A, B + q * bq, bi);
    }
};

// C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in increasing order,
// for every row r < rows and column i < cols; A(r, q): panel a;
// B(q, i) = B[q*bq + i*bi]; C(r, i) = C[r + i*ldc] (nothing else of C is
// touched). Tiles of 8 x 6, the last rows in 4 x 6 where at most 4 are left.
__attribute__((always_inline)) inline void product_panel(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                         std::ptrdiff_t n, const Panel& a,
                                                         const double* B, std::ptrdiff_t bq,
                                                         std::ptrdiff_t bi, double* C,
                                                         std::ptrdiff_t ldc)
{
    constexpr int NR = widest_tile<8>;
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += NR) {
        const int nr = cols - i0 < NR ? static_cast<int>(cols - i0) : NR;
        const double* Bi = B + i0 * bi;
        double* Ci = C + i0 * ldc;
        for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += 8) {
            const std::ptrdiff_t left = rows - r0;
            const int crows = left < 8 ? static_cast<int>(left) : 8;
            const PanelColumns A{a, r0};
            if (left > 4)
                tile_upto<8, NR>(nr, A, crows, Bi, bq, bi, Ci + r0, ldc, n);
            else
                tile_upto<4, NR>(nr, A, crows, Bi, bq, bi, Ci + r0, ldc, n);
        }
    }
}

// product_panel for 9 to 12 rows (ten classes, say), in tiles of 12 x 4,
// which read each element of B once instead of twice (measured 5% faster
// for the logistic objective's ten classes). An entry of its own, so that
// only the module that wants it compiles its tiles.
__attribute__((always_inline)) inline void product_panel_12(std::ptrdiff_t rows,
                                                            std::ptrdiff_t cols, std::ptrdiff_t n,
                                                            const Panel& a, const double* B,
                                                            std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                            double* C, std::ptrdiff_t ldc)
{
    constexpr int NR = widest_tile<12>;
    const PanelColumns A{a, 0};
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += NR) {
        const int nr = cols - i0 < NR ? static_cast<int>(cols - i0) : NR;
        tile_upto<12, NR>(nr, A, static_cast<int>(rows), B + i0 * bi, bq, bi, C + i0 * ldc, ldc, n);
    }
}

} // namespace dense

#endif
