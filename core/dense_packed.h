// The product over packed rows: C <- A*B + C with A copied into groups of MR
// rows, so that each step of a tile reads one contiguous stretch of A and
// needs no partial loads; and the steps such a product may leave out. Tiles
// of MR x NR (dense_tile.h).
//
// The packed format: a matrix of `rows` rows and n columns in groups of MR
// rows, group g (rows MR*g .. MR*g + MR - 1) at Ap + g*gs, its column q the
// MR doubles at Ap + g*gs + MR*q, zeros past the last row. The modules use
// MR = 8 (8 x 6 tiles); MR = 12 (12 x 4 tiles) gives the same bits but
// measured far slower here for a hundred rows, its 12 accumulators and 3
// operands leaving no register to spare.
#ifndef NANOMEX_DENSE_PACKED_H
#define NANOMEX_DENSE_PACKED_H

#include "dense_tile.h"

#include <cstddef>

namespace dense {

// Packs A (column q at A + q*lda) into Ap as above, groups gs apart (gs >= MR*n).
template <int MR>
inline void pack_rows(const double* A, std::ptrdiff_t lda, std::ptrdiff_t rows, std::ptrdiff_t n,
                      double* Ap, std::ptrdiff_t gs)
{
    for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += MR) {
        double* g = Ap + (r0 / MR) * gs;
        const std::ptrdiff_t nr = rows - r0 < MR ? rows - r0 : MR;
        for (std::ptrdiff_t q = 0; q < n; ++q) {
            const double* a = A + r0 + q * lda;
            for (std::ptrdiff_t r = 0; r < MR; ++r) g[MR * q + r] = r < nr ? a[r] : 0.0;
        }
    }
}

// The tile's policy for one packed group of GR rows: step q reads the
// group's column q at Ap + GR*q (its first MR rows: MR = GR takes the whole
// group, MR = 4 the first vector of a last group of at most 4 rows).
template <int GR>
struct PackedColumns {
    const double* Ap;

    template <int MR, int NR>
    __attribute__((always_inline)) void steps(v4d (&acc)[NR][MR / 4], const double* B,
                                              std::ptrdiff_t bq, std::ptrdiff_t bi,
                                              std::ptrdiff_t n) const
    {
        const double* A = Ap;
        for (std::ptrdiff_t q = 0; q < n; ++q, A += GR, B += bq) tile_step<MR, NR>(acc, A, B, bi);
    }
};

// The tile's policy for the kept steps of one packed group: step e reads the
// group's column at Ap + at[e] (at[e] = GR*q for the step's q) and B's
// rows one after another.
struct KeptColumns {
    const double* Ap;
    const int* at;

    template <int MR, int NR>
    __attribute__((always_inline)) void steps(v4d (&acc)[NR][MR / 4], const double* B,
                                              std::ptrdiff_t bq, std::ptrdiff_t bi,
                                              std::ptrdiff_t n) const
    {
        for (std::ptrdiff_t e = 0; e < n; ++e, B += bq) tile_step<MR, NR>(acc, Ap + at[e], B, bi);
    }
};

// Steps of a product that may be left out. Where the B(q, i) of every
// column i of a tile are +-0 and A's column q is finite, step q adds only
// terms A(r, q)*B(q, i) = +-0, and x + (+-0) is x for every x but -0. A
// sum that starts at +0.0 is never -0 (a rounded sum is -0 only when both
// terms are), so for a C whose elements all start at +0.0 and are only
// summed into, leaving those steps out gives the same bits, and data with
// many zeros (images on a blank background) takes less work.
struct Sparse {
    int* at;                    // n ints: the kept steps' columns of A (MR*q), in order
    const unsigned char* keep;  // keep[q] != 0: step q is always taken (A's column q is
                                // not finite)
    std::ptrdiff_t looked = 0;  // steps looked at (added to by each product)
    std::ptrdiff_t kept = 0;    // of these, steps taken
};

// The NR values B[q*bq + i] (i < NR, NR = 4 or 6) of each step q = 0 ..
// n-1 copied to the next free row of bbuf, which only a step that is kept
// takes (values not all +-0 - any bit but the sign set - or keep[q]); the
// kept steps' columns of A (MR*q) in s.at. Returns their number.
template <int MR, int NR>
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
        at[ns] = static_cast<int>(MR * q);
        ns += (any != 0) | (keep[q] != 0);
    }
    return ns;
}

// C(r, i) <- Ap(r, q)*B(q, i) + C(r, i) for q = 0 .. n-1 in increasing order,
// for every row r < rows of the packed A (groups of MR rows, gs apart) and
// column i < cols; B(q, i) = B[q*bq + i*bi], C(r, i) = C[r + i*ldc]. With
// bbuf (NR*n doubles, NR = widest_tile<MR>), each group of NR columns of B
// is first copied into it, so that the tiles of every row group read B
// contiguously; with sparse too (see Sparse) and bi = 1, a whole group
// copies only the steps it keeps.
template <int MR>
__attribute__((always_inline)) inline void product_packed(std::ptrdiff_t rows, std::ptrdiff_t cols,
                                                          std::ptrdiff_t n, const double* Ap,
                                                          std::ptrdiff_t gs, const double* B,
                                                          std::ptrdiff_t bq, std::ptrdiff_t bi,
                                                          double* C, std::ptrdiff_t ldc,
                                                          double* bbuf, Sparse* sparse = nullptr)
{
    constexpr int NR = widest_tile<MR>;
    for (std::ptrdiff_t i0 = 0; i0 < cols; i0 += NR) {
        const int nr = cols - i0 < NR ? static_cast<int>(cols - i0) : NR;
        const double* Bi = B + i0 * bi;
        std::ptrdiff_t tq = bq, ti = bi, ns = n;
        if (bbuf && sparse && nr == NR && bi == 1) {
            ns = copy_kept<MR, NR>(*sparse, Bi, bq, n, bbuf);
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
        for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += MR) {
            const int cr = rows - r0 < MR ? static_cast<int>(rows - r0) : MR;
            const double* Ag = Ap + (r0 / MR) * gs;
            // A last group of at most 4 rows: its first vector of rows alone.
            if (ns < n) {   // steps left out (nr = NR)
                const KeptColumns A{Ag, sparse->at};
                if (cr <= 4)
                    tile<4, NR>(A, cr, Bi, tq, ti, Ci + r0, ldc, ns);
                else
                    tile<MR, NR>(A, cr, Bi, tq, ti, Ci + r0, ldc, ns);
            } else {
                const PackedColumns<MR> A{Ag};
                if (cr <= 4)
                    tile_upto<4, NR>(nr, A, cr, Bi, tq, ti, Ci + r0, ldc, n);
                else
                    tile_upto<MR, NR>(nr, A, cr, Bi, tq, ti, Ci + r0, ldc, n);
            }
        }
    }
}

} // namespace dense

#endif
