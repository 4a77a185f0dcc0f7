// matmul_probe(A, B): prints the product A*B, formed in an owned matrix that
// is marked for handover, and then that matrix's ownership flag.
#include "gateway.h"

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("matmul_probe", nlhs, nrhs, prhs);
    g.results(0);
    g.arguments(2, "A, B");
    g.realDouble(1, "A");
    g.realDouble(2, "B");
    g.atLeastRows(2, "B", g.columns(1), "one per column of A");

    run(g, [&] {
        nanoMat<double> A(prhs[0]);
        nanoMat<double> B(prhs[1]);
        // The product itself is the only working storage: M_A x N_B doubles,
        // less than the text printMe writes for it (nothing when M_A or N_B
        // is 0).
        nanoMat<double> C(A.M, B.N);
        for (int i = 0; i < A.M; ++i)
            for (int j = 0; j < B.N; ++j) {
                C(i, j) = 0;
                for (int k = 0; k < A.N; ++k) C(i, j) = A(i, k) * B(k, j) + C(i, j);
            }
        *C.dalloc = 2;
        C.printMe();
        mexPrintf("*(C.dalloc): %d \n", *C.dalloc);
    });
}
