// column_swap(A, P): for c = 1..N in turn, exchanges column c of A with
// column P(c), in place. P is a sequence of exchanges (like the pivot vector
// of an LU factorisation, applied to columns), not a permutation applied at
// once: P = [3 1 2] turns columns u, v, z into v, u, z.
#include "gateway.h"

#include <cstddef>

namespace {

// Exchanges two distinct columns of m doubles.
inline void exchange(double* __restrict a, double* __restrict b, std::ptrdiff_t m)
{
    for (std::ptrdiff_t r = 0; r < m; ++r) {
        const double t = a[r];
        a[r] = b[r];
        b[r] = t;
    }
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
    const long long N = g.columns(1);
    g.atLeastElements(2, "P", N, "one per column of A");
    g.allInRange(2, "P", N, 1, N);   // every entry before the first exchange

    run(g, [&] {
        nanoMat<double> A(prhs[0]);
        nanoMat<int> P(prhs[1]);
        const std::ptrdiff_t M = A.M;
        for (std::ptrdiff_t c = 0; c < A.N; ++c) {
            const std::ptrdiff_t q = P.data[c] - 1;
            if (q != c) exchange(A.data + c * M, A.data + q * M, M);   // else: a no-op
        }
    });
}
