// [f, dW] = logistic_objective(X, y, W, w): the weighted log-likelihood of
// multinomial logistic regression (softmax over the K rows of W, no bias)
// over the samples in the columns of X, and its gradient with respect to W.
//
// Per sample t of class c = trunc(y(t)) - 1 and weight w(t):
//   s_k = sum_m X(m,t)*W(k,m);  p = softmax(s);  f += ln(p_c)*w(t)
//   dW(c,m) += w(t)*X(m,t), then dW(k,m) -= (p_k*w(t))*X(m,t) for every k
// Columns of W beyond the rows of X are not read; their gradient stays 0.
//
// The weights are fixed for the whole call, so the samples are taken in
// blocks: the scores of a block are one matrix product, and the gradient of
// a block is accumulated in a transposed copy held in cache, one stretch of
// inputs at a time. Every element's sum runs over m or t in increasing order
// from 0.0, as sample-by-sample loops would add it.
#include "dense_kernels.h"
#include "gateway.h"
#include "softmax.h"

#include <cstddef>

namespace {

const int block_samples = 256;   // samples per block
const int block_inputs = 256;    // inputs per stretch of the gradient

struct Problem {
    const double* X;   // D x S
    const double* y;
    const double* w;
    int D, S, K, Kp;
    const double* Wp;  // Kp x D: the first D columns of W, zero rows up to a multiple of 4
    double* Sc;        // Kp x block_samples: scores of a block
    double* Pb;        // K x block_samples: probabilities of a block
    int* cb;           // block_samples class indices
    double* dWT;       // D x K accumulator (dW transposed), or null when not wanted
    double f;
};

__attribute__((always_inline)) inline void objective_pass(Problem& P)
{
    const int D = P.D, K = P.K, Kp = P.Kp;
    for (int t0 = 0; t0 < P.S; t0 += block_samples) {
        const int nb = P.S - t0 < block_samples ? P.S - t0 : block_samples;
        const double* Xb = P.X + static_cast<std::ptrdiff_t>(t0) * D;

        const std::ptrdiff_t ns = static_cast<std::ptrdiff_t>(Kp) * nb;
        for (std::ptrdiff_t e = 0; e < ns; ++e) P.Sc[e] = 0.0;
        dense::product_acc(Kp, nb, D, P.Wp, Kp, Xb, 1, D, P.Sc, Kp);

        for (int i = 0; i < nb; ++i) {
            const int t = t0 + i;
            const int c = static_cast<int>(P.y[t]) - 1;
            double* p = P.Pb + static_cast<std::ptrdiff_t>(i) * K;
            const double lp = softmax_log(P.Sc + static_cast<std::ptrdiff_t>(i) * Kp, p, K, c);
            P.f = lp * P.w[t] + P.f;
            P.cb[i] = c;
        }

        if (!P.dWT) continue;
        for (int m0 = 0; m0 < D; m0 += block_inputs) {
            const int nm = D - m0 < block_inputs ? D - m0 : block_inputs;
            for (int i = 0; i < nb; ++i) {
                const double wt = P.w[t0 + i];
                const double* x = Xb + static_cast<std::ptrdiff_t>(i) * D + m0;
                const double* p = P.Pb + static_cast<std::ptrdiff_t>(i) * K;
                double* d = P.dWT + m0;
                dense::add_scaled(d + static_cast<std::ptrdiff_t>(P.cb[i]) * D, wt, x, nm);
                for (int k = 0; k < K; ++k)
                    dense::sub_scaled(d + static_cast<std::ptrdiff_t>(k) * D, p[k] * wt, x, nm);
            }
        }
    }
}

#if NANOMEX_HAVE_AVX2_PATH
NANOMEX_AVX2 void objective_pass_avx2(Problem& P) { objective_pass(P); }
#endif
void objective_pass_base(Problem& P) { objective_pass(P); }

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("logistic_objective", nlhs, nrhs, prhs);
    g.results(2);
    g.arguments(4, "X, y, W, w");
    g.realDouble(1, "X");
    g.realDouble(2, "y");
    g.realDouble(3, "W");
    g.realDouble(4, "w");
    const long long D = g.rows(1), S = g.columns(1);
    g.atLeastColumns(3, "W", D, "one per row of X");
    g.classesFor(3, "W", S);
    g.atLeastElements(2, "y", S, "one label per column of X");
    g.atLeastElements(4, "w", S, "one weight per column of X");
    g.labelsInRange(2, "y", S, g.rows(3));
    plhs[0] = g.createDouble(1, 1);
    if (g.wants(2)) plhs[1] = g.createDouble(g.rows(3), g.columns(3));

    run(g, [&] {
        nanoMat<double> X(prhs[0]);
        nanoMat<double> y(prhs[1]);
        nanoMat<double> W(prhs[2]);
        nanoMat<double> w(prhs[3]);
        const int D = X.M, K = W.M;
        const int Kp = padded_to_4(K);

        nanoMat<double> f(plhs[0]);

        nanoMat<double> Wp(Kp, D, 0.0);
        if (K > 0)   // (an empty W may still have up to 2^31 - 1 columns to walk)
            for (int m = 0; m < D; ++m)
                for (int k = 0; k < K; ++k) Wp(k, m) = W(k, m);
        nanoMat<double> Sc(Kp, block_samples, 0.0);
        nanoMat<double> Pb(K, block_samples, 0.0);
        nanoMat<int> cb(block_samples, 1);
        nanoMat<double> dWT(g.wants(2) ? D : 0, g.wants(2) ? K : 0, 0.0);

        Problem P{X.data, y.data, w.data, D, X.N, K, Kp, Wp.data, Sc.data, Pb.data, cb.data,
                  g.wants(2) ? dWT.data : nullptr, 0.0};
#if NANOMEX_HAVE_AVX2_PATH
        if (cpu_has_avx2())
            objective_pass_avx2(P);
        else
#endif
            objective_pass_base(P);

        f(0) = P.f;
        if (g.wants(2)) {
            nanoMat<double> dW(plhs[1]);
            if (K > 0)
                for (int m = 0; m < D; ++m)
                    for (int k = 0; k < K; ++k) dW(k, m) = dWT(m, k);
        }
    });
}
