// column_swap(A, P): for c = 1..N in turn, exchanges column c of A with
// column P(c), in place. P is a sequence of exchanges (like the pivot vector
// of an LU factorisation, applied to columns), not a permutation applied at
// once: P = [3 1 2] turns columns u, v, z into v, u, z.
#include "gateway.h"

#include <cstddef>

namespace {

// Copies n doubles from `from` to `to`.
inline void move_rows(double* __restrict to, const double* __restrict from, std::ptrdiff_t n)
{
    for (std::ptrdiff_t r = 0; r < n; ++r) to[r] = from[r];
}

constexpr std::ptrdiff_t block_rows = 8192;   // rows moved round a cycle at a time

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("column_swap", nlhs, nrhs, prhs);
    g.results(0);
    const Arguments read = g.arguments(2, "A, P");
    g.realDouble(1, "A");
    g.int32(2, "P");
    g.writtenInPlace(read, 1, "A");
    const long long N = g.columns(1);
    g.atLeastElements(2, "P", N, "one per column of A");
    g.allInRange(2, "P", N, 1, N);   // every entry before the first exchange

    run(g, [&] {
        nanoMat<double> A(prhs[0]);
        nanoMat<int> P(prhs[1]);
        const std::ptrdiff_t M = A.M, n = A.N;
        if (M == 0 || n == 0) return;
        // The exchanges, applied to column numbers first: afterwards column c
        // of the result is column from(c) of A. Exchanging whole columns one
        // after another gives exactly that matrix, so it is formed directly,
        // cycle by cycle, moving every column once instead of up to twice
        // per exchange.
        nanoMat<int> from(A.N, 1);
        for (std::ptrdiff_t c = 0; c < n; ++c) from.data[c] = static_cast<int>(c);
        for (std::ptrdiff_t c = 0; c < n; ++c) {
            const std::ptrdiff_t q = P.data[c] - 1;
            const int t = from.data[c];
            from.data[c] = from.data[q];
            from.data[q] = t;
        }
        // Each cycle s <- from(s) <- ... is rotated block_rows rows at a
        // time, with the first column's block in hand. Working storage: N
        // ints (the column numbers) and at most block_rows doubles (64 KiB),
        // whatever the number of rows.
        const std::ptrdiff_t rows_held = M < block_rows ? M : block_rows;
        nanoMat<double> held(static_cast<int>(rows_held), 1);
        for (std::ptrdiff_t s = 0; s < n; ++s) {
            if (from.data[s] == s || from.data[s] < 0) continue;   // in place, or done
            for (std::ptrdiff_t r0 = 0; r0 < M; r0 += block_rows) {
                const std::ptrdiff_t m = M - r0 < block_rows ? M - r0 : block_rows;
                double* const top = A.data + r0;
                move_rows(held.data, top + s * M, m);
                std::ptrdiff_t c = s;
                for (std::ptrdiff_t f = from.data[c]; f != s; c = f, f = from.data[c])
                    move_rows(top + c * M, top + f * M, m);
                move_rows(top + c * M, held.data, m);
            }
            std::ptrdiff_t c = s;   // the cycle is done
            do {
                const std::ptrdiff_t f = from.data[c];
                from.data[c] = -1;
                c = f;
            } while (c != s);
        }
    });
}
