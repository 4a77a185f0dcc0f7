// Dense kernels shared by the network modules and patch_project: an
// accumulating matrix product and two scaled vector updates, written over
// simd::v4d so that one source serves the baseline and the AVX2 code paths
// (see simd.h).
//
// Every element's sum runs over its summation index in increasing order,
// one product and one addition per term, so each path gives the same bits
// as the plain nested loops (the build uses -ffp-contract=off; the AVX2
// path is "avx2" without "fma", so no product is fused either way).
#ifndef NANOMEX_DENSE_KERNELS_H
#define NANOMEX_DENSE_KERNELS_H

#include "simd.h"

#include <cstddef>

namespace dense {

using simd::v4d;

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

// The panel of A's columns q0, q0 + 1, ... (for a product over a stretch of
// the summation index).
inline Panel columns_from(const Panel& a, std::ptrdiff_t q0)
{
    if (q0 <= a.split) return Panel{q0 > 0 ? a.A + q0 * a.lda : a.A, a.lda, a.tail, a.split - q0, a.rp};
    return Panel{a.A, a.lda, a.tail + (q0 - a.split) * a.rp, 0, a.rp};
}

// One step of a tile's product: acc[i][v] <- A[4v .. 4v+3]*b[i*bi] + acc[i][v]
// for the NR columns i and MV vectors v of rows (the product, then the sum).
template <int MV, int NR>
__attribute__((always_inline)) inline void tile_step(v4d (&acc)[NR][MV], const double* A,
                                                     const double* b, std::ptrdiff_t bi)
{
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

// C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in turn, for the rows
// r0 .. r0 + 4*MV - 1 of A and the NR columns i of one tile, of which the
// first crows rows of C are stored (and read); Full: crows = 4*MV.
//   A(r, q): panel a;  B(q, i) = B[q*bq + i*bi];  C(r, i) = C[r + i*ldc]
template <int MV, int NR, bool Full>
__attribute__((always_inline)) inline void tile(const Panel& a, std::ptrdiff_t r0, int crows,
                                                const double* B, std::ptrdiff_t bq,
                                                std::ptrdiff_t bi, double* C, std::ptrdiff_t ldc,
                                                std::ptrdiff_t n)
{
    // A partial tile of C goes through a local copy, so that acc stays in
    // registers either way.
    double part[Full ? 1 : NR * 4 * MV];
    const double* Cl = C;
    std::ptrdiff_t ldl = ldc;
    if (!Full) {
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < 4 * MV; ++r) part[r + i * 4 * MV] = r < crows ? C[r + i * ldc] : 0.0;
        Cl = part;
        ldl = 4 * MV;
    }
    v4d acc[NR][MV];
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) acc[i][v] = NANOMEX_LOAD4(Cl + 4 * v + i * ldl);
    // (No pointer is formed into a part of the panel that is not read: A or
    // the tail may be null when it has no columns.)
    const std::ptrdiff_t split = a.split < n ? a.split : n;
    const double* A = split > 0 ? a.A + r0 : nullptr;
    for (std::ptrdiff_t q = 0; q < split; ++q, A += a.lda) tile_step<MV, NR>(acc, A, B + q * bq, bi);
    A = split < n ? a.tail + r0 : nullptr;
    for (std::ptrdiff_t q = split; q < n; ++q, A += a.rp) tile_step<MV, NR>(acc, A, B + q * bq, bi);
    double* Cs = Full ? C : part;
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) NANOMEX_STORE4(Cs + 4 * v + i * ldl, acc[i][v]);
    if (!Full)
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < crows; ++r) C[r + i * ldc] = part[r + i * 4 * MV];
}

template <int MV, bool Full>
__attribute__((always_inline)) inline void tile_column(int nr, const Panel& a, std::ptrdiff_t r0,
                                                       int crows, const double* B,
                                                       std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                       double* C, std::ptrdiff_t ldc,
                                                       std::ptrdiff_t n)
{
    constexpr int W = MV == 3 ? 4 : 6;   // MV*W accumulators and MV + 1 operands in 16 registers
    switch (nr) {
    case 6: tile<MV, W < 6 ? W : 6, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    case 5: tile<MV, W < 5 ? W : 5, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    case 4: tile<MV, 4, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    case 3: tile<MV, 3, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    case 2: tile<MV, 2, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    default: tile<MV, 1, Full>(a, r0, crows, B, bq, bi, C, ldc, n); break;
    }
}

// product_acc (below) for 9 to 12 rows (ten classes, say), in tiles of all
// of them and 4 columns, which read each element of B once instead of twice
// (measured 5% faster for the logistic objective's ten classes). A separate
// entry, so that only the module that wants it compiles its tiles.
__attribute__((always_inline)) inline void product_acc_12(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                          std::ptrdiff_t n, const Panel& a,
                                                          const double* B, std::ptrdiff_t bq,
                                                          std::ptrdiff_t bi, double* C,
                                                          std::ptrdiff_t ldc)
{
    const int cr = static_cast<int>(rows);
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += 4) {
        const int nr = cols - i0 < 4 ? static_cast<int>(cols - i0) : 4;
        if (rows == 12)
            tile_column<3, true>(nr, a, 0, cr, B + i0 * bi, bq, bi, C + i0 * ldc, ldc, n);
        else
            tile_column<3, false>(nr, a, 0, cr, B + i0 * bi, bq, bi, C + i0 * ldc, ldc, n);
    }
}

// C(r, i) <- A(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in increasing order,
// for every row r < rows and column i < cols (C has rows rows, ldc apart;
// nothing else of it is touched). A is read through its panel, with rows
// rounded up to a multiple of 4, in tiles of 8 rows and 6 columns.
__attribute__((always_inline)) inline void product_acc(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                       std::ptrdiff_t n, const Panel& a,
                                                       const double* B, std::ptrdiff_t bq,
                                                       std::ptrdiff_t bi, double* C,
                                                       std::ptrdiff_t ldc)
{
    const int NRmax = 6;
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += NRmax) {
        const int nr = cols - i0 < NRmax ? static_cast<int>(cols - i0) : NRmax;
        const double* Bi = B + i0 * bi;
        double* Ci = C + i0 * ldc;
        std::ptrdiff_t r0 = 0;
        while (r0 < rows) {
            const std::ptrdiff_t left = rows - r0;
            const int crows = left < 8 ? static_cast<int>(left) : 8;
            if (left >= 8)
                tile_column<2, true>(nr, a, r0, crows, Bi, bq, bi, Ci + r0, ldc, n);
            else if (left > 4)
                tile_column<2, false>(nr, a, r0, crows, Bi, bq, bi, Ci + r0, ldc, n);
            else if (left == 4)
                tile_column<1, true>(nr, a, r0, crows, Bi, bq, bi, Ci + r0, ldc, n);
            else
                tile_column<1, false>(nr, a, r0, crows, Bi, bq, bi, Ci + r0, ldc, n);
            r0 += left > 4 ? 8 : 4;
        }
    }
}

// ---- products over packed rows ------------------------------------------
//
// A matrix of `rows` rows and n columns packed in groups of R = 4*MV rows:
// group g (rows R*g .. R*g + R - 1) starts at Ap + g*gs, and its column q is
// the R doubles at Ap + g*gs + R*q, zeros past the last row. Each step of a
// product then reads one contiguous stretch of A, and the tiles need no
// partial loads. The modules use MV = 2 (groups of 8, 8x6 tiles); MV = 3
// (12x4 tiles) gives the same bits but measured far slower here for a hundred
// rows, its 12 accumulators and 3 operands leaving no register to spare.

// Packs A (column q at A + q*lda) into Ap as above, groups gs apart (gs >= R*n).
template <int MV>
inline void pack_rows(const double* A, std::ptrdiff_t lda, std::ptrdiff_t rows, std::ptrdiff_t n,
                      double* Ap, std::ptrdiff_t gs)
{
    constexpr int R = 4 * MV;
    for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += R) {
        double* g = Ap + (r0 / R) * gs;
        const std::ptrdiff_t nr = rows - r0 < R ? rows - r0 : R;
        for (std::ptrdiff_t q = 0; q < n; ++q) {
            const double* a = A + r0 + q * lda;
            for (std::ptrdiff_t r = 0; r < R; ++r) g[R * q + r] = r < nr ? a[r] : 0.0;
        }
    }
}

// C(r, i) <- Ap(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in turn, for the
// first 4*MV rows of one packed group of R rows (column q of the group at
// Ap + R*q), of which the first crows are stored, and NR columns i;
// B(q, i) = B[q*bq + i*bi]. (MV = R/4 takes the whole group; a smaller MV
// takes its first rows only, for a last group with no more rows than that.)
// With Listed, the n steps read A's columns at Ap + at[e] (at[e] = R*q for
// the step's q) and B's rows one after another as before.
template <int MV, int NR, int R = 4 * MV, bool Listed = false>
__attribute__((always_inline)) inline void tile_packed(const double* Ap, int crows, const double* B,
                                                       std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                       double* C, std::ptrdiff_t ldc,
                                                       std::ptrdiff_t n, const int* at = nullptr)
{
    constexpr int T = 4 * MV;
    double part[T * NR];
    const double* Cl = C;
    std::ptrdiff_t ldl = ldc;
    if (crows < T) {   // the last rows: through a local copy, so acc stays in registers
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < T; ++r) part[r + T * i] = r < crows ? C[r + i * ldc] : 0.0;
        Cl = part;
        ldl = T;
    }
    v4d acc[NR][MV];
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) acc[i][v] = NANOMEX_LOAD4(Cl + i * ldl + 4 * v);
    if (Listed)
        for (std::ptrdiff_t e = 0; e < n; ++e, B += bq) tile_step<MV, NR>(acc, Ap + at[e], B, bi);
    else
        for (std::ptrdiff_t q = 0; q < n; ++q, Ap += R, B += bq) tile_step<MV, NR>(acc, Ap, B, bi);
    double* Cs = crows < T ? part : C;
#pragma GCC unroll 8
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < MV; ++v) NANOMEX_STORE4(Cs + i * ldl + 4 * v, acc[i][v]);
    if (crows < T)
        for (int i = 0; i < NR; ++i)
            for (int r = 0; r < crows; ++r) C[r + i * ldc] = part[r + T * i];
}

// One packed group's tile for nr (1 .. NR) columns: the first MV vectors of
// rows of a group of R rows.
template <int MV, int NR, int R>
__attribute__((always_inline)) inline void tile_packed_columns(int nr, const double* Ap, int crows,
                                                               const double* B, std::ptrdiff_t bq,
                                                               std::ptrdiff_t bi, double* C,
                                                               std::ptrdiff_t ldc, std::ptrdiff_t n)
{
    switch (nr) {
    case 6: tile_packed<MV, NR < 6 ? NR : 6, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    case 5: tile_packed<MV, NR < 5 ? NR : 5, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    case 4: tile_packed<MV, 4, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    case 3: tile_packed<MV, 3, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    case 2: tile_packed<MV, 2, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    default: tile_packed<MV, 1, R>(Ap, crows, B, bq, bi, C, ldc, n); break;
    }
}

// Steps of a product that may be left out. Where the B(q, i) of every
// column i of a tile are +-0 and A's column q is finite, step q adds only
// terms A(r, q)*B(q, i) = +-0, and x + (+-0) is x for every x but -0. A
// sum that starts at +0.0 is never -0 (a rounded sum is -0 only when both
// terms are), so for a C whose elements all start at +0.0 and are only
// summed into, leaving those steps out gives the same bits, and data with
// many zeros (images on a blank background) takes less work.
struct Sparse {
    int* at;                    // n ints: the kept steps' columns of A (R*q), in order
    const unsigned char* keep;  // keep[q] != 0: step q is always taken (A's column q is
                                // not finite)
    std::ptrdiff_t looked = 0;  // steps looked at (added to by each product)
    std::ptrdiff_t kept = 0;    // of these, steps taken
};

// The NR values B[q*bq + i] (i < NR, NR = 4 or 6) of each step q = 0 ..
// n-1 copied to the next free row of bbuf, which only a step that is kept
// takes (values not all +-0 - any bit but the sign set - or keep[q]); the
// kept steps' columns of A (R*q) in s.at. Returns their number.
template <int NR, int R>
__attribute__((always_inline)) inline std::ptrdiff_t copy_kept(const Sparse& s, const double* B,
                                                              std::ptrdiff_t bq, std::ptrdiff_t n,
                                                              double* bbuf)
{
    static_assert(NR == 4 || NR == 6, "rows of 4 or 6 values");
    int* const at = s.at;
    const unsigned char* const keep = s.keep;
    std::ptrdiff_t ns = 0;
    for (std::ptrdiff_t q = 0; q < n; ++q, B += bq) {
        double* row = bbuf + NR * ns;
        const v4d a = NANOMEX_LOAD4(B);
        NANOMEX_STORE4(row, a);
        simd::v4l o = (simd::v4l)a;   // the same bits
        if (NR == 6) {   // values 2 .. 5
            const v4d b = NANOMEX_LOAD4(B + 2);
            NANOMEX_STORE4(row + 2, b);
            o = o | (simd::v4l)b;
        }
        o = o << 1;
        const long long any = (o[0] | o[1]) | (o[2] | o[3]);
        at[ns] = static_cast<int>(R * q);
        ns += (any != 0) | (keep[q] != 0);
    }
    return ns;
}

// C(r, i) <- Ap(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in increasing order,
// for every row r < rows of the packed A (groups of 4*MV rows, gs apart) and
// column i < cols; B(q, i) = B[q*bq + i*bi], C(r, i) = C[r + i*ldc]. With
// bbuf (NR*n doubles: NR = 6 for MV = 2, 4 for MV = 3), each group of NR
// columns of B is first copied into it, so that the tiles of every row group
// read B contiguously; with sparse too (see Sparse) and bi = 1, a whole
// group copies only the steps it keeps.
template <int MV>
__attribute__((always_inline)) inline void product_packed(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                          std::ptrdiff_t n, const double* Ap,
                                                          std::ptrdiff_t gs, const double* B,
                                                          std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                          double* C, std::ptrdiff_t ldc,
                                                          double* bbuf, Sparse* sparse = nullptr)
{
    constexpr int R = 4 * MV;
    constexpr int NR = MV == 3 ? 4 : 6;   // MV*NR accumulators and MV + 1 operands in 16 registers
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += NR) {
        const int nr = cols - i0 < NR ? static_cast<int>(cols - i0) : NR;
        const double* Bi = B + i0 * bi;
        std::ptrdiff_t tq = bq, ti = bi, ns = n;
        if (bbuf && sparse && nr == NR && bi == 1) {
            ns = copy_kept<NR, R>(*sparse, Bi, bq, n, bbuf);
            sparse->looked += n;
            sparse->kept += ns;
            Bi = bbuf;
            tq = NR;
            ti = 1;
        } else if (bbuf) {   // (with bi = 1 each q's NR values lie side by side: copied as a run)
            for (std::ptrdiff_t q = 0; q < n; ++q)
#pragma GCC unroll 8
                for (int i = 0; i < NR; ++i) bbuf[NR * q + i] = i < nr ? Bi[q * bq + i * bi] : 0.0;
            Bi = bbuf;
            tq = NR;
            ti = 1;
        }
        double* Ci = C + i0 * ldc;
        for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += R) {
            const int cr = rows - r0 < R ? static_cast<int>(rows - r0) : R;
            const double* Ag = Ap + (r0 / R) * gs;
            if (ns < n) {   // steps left out
                if (cr <= 4)
                    tile_packed<1, NR, R, true>(Ag, cr, Bi, tq, ti, Ci + r0, ldc, ns, sparse->at);
                else
                    tile_packed<MV, NR, R, true>(Ag, cr, Bi, tq, ti, Ci + r0, ldc, ns, sparse->at);
            } else if (cr <= 4)   // a last group of at most 4 rows: its first vector of rows alone
                tile_packed_columns<1, NR, R>(nr, Ag, cr, Bi, tq, ti, Ci + r0, ldc, n);
            else
                tile_packed_columns<MV, NR, R>(nr, Ag, cr, Bi, tq, ti, Ci + r0, ldc, n);
        }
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
