// column_swap(A, P): for c = 1..N in turn, exchanges column c of A with
// column P(c), in place. P is a sequence of exchanges (like the pivot vector
// of an LU factorisation, applied to columns), not a permutation applied at
// once: P = [3 1 2] turns columns u, v, z into v, u, z.
#include "gateway.h"

#include <cstddef>

namespace {

// Copies column `from` over column `to`, m doubles each.
inline void move_column(double* __restrict to, const double* __restrict from, std::ptrdiff_t m)
{
    for (std::ptrdiff_t r = 0; r < m; ++r) to[r] = from[r];
}

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("column_swap", nlhs, nrhs, prhs);
    g.results(0);
    g.arguments(2, "A, P");
    g.realDouble(1, "A");
    g.int32(2, "P");
    g.writtenInPlace(1, "A");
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
        nanoMat<double> held(A.M, 1);   // the first column of the cycle in hand
        for (std::ptrdiff_t s = 0; s < n; ++s) {
            if (from.data[s] == s || from.data[s] < 0) continue;   // in place, or done
            move_column(held.data, A.data + s * M, M);
            std::ptrdiff_t c = s;
            for (;;) {
                const std::ptrdiff_t f = from.data[c];
                from.data[c] = -1;
                if (f == s) {
                    move_column(A.data + c * M, held.data, M);
                    break;
                }
                move_column(A.data + c * M, A.data + f * M, M);
                c = f;
            }
        }
    });
}
