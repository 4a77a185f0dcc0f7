// [f, dW2, dW1] = perceptron_objective(X, y, W2, W1, w): the weighted
// log-likelihood of a two-layer network (shifted-logistic hidden units, no
// biases, softmax output) over the samples in the columns of X, and its
// gradient with respect to W2 (K x H) and W1 (H x D).
//
// Per sample t of class c = trunc(y(t)) - 1 and weight w(t):
//   a_j = sum_m W1(j,m)*X(m,t);  e = exp(-a_j)
//   h_j = 1/(e + 1) - 0.5;  slope_j = (e/(e + 1))/(e + 1)  (0 where e overflows)
//   p = softmax(W2*h);  f += ln(p_c)*w(t)
//   dW2 += w(t)*(onehot(c) - p)*h'
//   dW1 += ((W2'*(onehot(c) - p))*w(t) .* slope)*X(:,t)'
//
// The weights are fixed for the whole call, so the samples are taken in
// blocks: the hidden pre-activations of a block are one matrix product, and
// the hidden gradient of a block another. Every element's sum still runs
// over m, j, k or t in increasing order from 0.0, exactly as sample-by-sample
// loops would add it, so the results do not depend on the block sizes or on
// the code path.
#include "dense_kernels.h"
#include "gateway.h"
#include "network.h"
#include "softmax.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

const int block_samples = 128;   // samples per block
const int block_inputs = 256;    // inputs per pass of the hidden product

struct Problem {
    const double* X;   // D x S
    const double* y;
    const double* W2;  // K x H
    const double* w;
    int D, S, H, K, Hp;
    const double* W1p;  // Hp x D: W1 with zero rows appended up to a multiple of 4
    double* A;          // Hp x block_samples: hidden pre-activations of a block
    double* G;          // Hp x block_samples: hidden error times slope, per sample
    double* h;          // H
    double* slope;      // H
    double* s;          // K scores
    double* p;          // K probabilities
    double* delta;      // K
    double* dW2T;       // H x K accumulator (dW2 transposed), or null when not wanted
    double* dW1p;       // Hp x D accumulator, or null when not wanted
    double f;
};

__attribute__((always_inline)) inline void objective_pass(Problem& P)
{
    const int D = P.D, H = P.H, K = P.K, Hp = P.Hp;
    const bool grad = P.dW2T || P.dW1p;
    for (int t0 = 0; t0 < P.S; t0 += block_samples) {
        const int nb = P.S - t0 < block_samples ? P.S - t0 : block_samples;
        const double* Xb = P.X + static_cast<std::ptrdiff_t>(t0) * D;

        // Hidden pre-activations of the block: A(j,i) = sum_m W1(j,m)*X(m,t0+i).
        const std::ptrdiff_t na = static_cast<std::ptrdiff_t>(Hp) * nb;
        for (std::ptrdiff_t e = 0; e < na; ++e) P.A[e] = 0.0;
        for (int m0 = 0; m0 < D; m0 += block_inputs) {
            const int nm = D - m0 < block_inputs ? D - m0 : block_inputs;
            dense::product_acc(Hp, nb, nm, P.W1p + static_cast<std::ptrdiff_t>(m0) * Hp, Hp,
                               Xb + m0, 1, D, P.A, Hp);
        }

        for (int i = 0; i < nb; ++i) {
            const int t = t0 + i;
            const double* a = P.A + static_cast<std::ptrdiff_t>(i) * Hp;
            for (int j = 0; j < H; ++j) {
                const double e = std::exp(-a[j]);
                P.h[j] = 1.0 / (e + 1.0) - 0.5;
                P.slope[j] = e > DBL_MAX ? 0.0 : (e / (e + 1.0)) / (e + 1.0);
            }
            for (int k = 0; k < K; ++k) P.s[k] = 0.0;
            for (int j = 0; j < H; ++j) {
                const double hj = P.h[j];
                const double* w2 = P.W2 + static_cast<std::ptrdiff_t>(j) * K;
                for (int k = 0; k < K; ++k) P.s[k] = hj * w2[k] + P.s[k];
            }
            const int c = static_cast<int>(P.y[t]) - 1;
            const double wt = P.w[t];
            const double lp = softmax_log(P.s, P.p, K, c);
            P.f = lp * wt + P.f;
            if (!grad) continue;

            if (P.dW2T) {
                dense::add_scaled(P.dW2T + static_cast<std::ptrdiff_t>(c) * H, wt, P.h, H);
                for (int k = 0; k < K; ++k)
                    dense::sub_scaled(P.dW2T + static_cast<std::ptrdiff_t>(k) * H, wt * P.p[k],
                                      P.h, H);
            }
            if (P.dW1p) {
                for (int k = 0; k < K; ++k) P.delta[k] = -P.p[k];
                P.delta[c] = P.delta[c] + 1.0;
                double* g = P.G + static_cast<std::ptrdiff_t>(i) * Hp;
                for (int j = 0; j < H; ++j) {
                    const double* w2 = P.W2 + static_cast<std::ptrdiff_t>(j) * K;
                    double back = 0.0;
                    for (int k = 0; k < K; ++k) back = w2[k] * P.delta[k] + back;
                    g[j] = (back * wt) * P.slope[j];
                }
            }
        }

        // Hidden gradient of the block: dW1(j,m) += G(j,i)*X(m,t0+i), i in order.
        if (P.dW1p)
            dense::product_acc(Hp, D, nb, P.G, Hp, Xb, D, 1, P.dW1p, Hp);
    }
}

#if NANOMEX_HAVE_AVX2_PATH
NANOMEX_AVX2 void objective_pass_avx2(Problem& P) { objective_pass(P); }
#endif
void objective_pass_base(Problem& P) { objective_pass(P); }

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("perceptron_objective", nlhs, nrhs, prhs);
    g.results(3);
    g.arguments(5, "X, y, W2, W1, w");
    check_network_classes(g);
    check_network_shapes(g);
    plhs[0] = g.createDouble(1, 1);
    if (g.wants(2)) plhs[1] = g.createDouble(g.rows(3), g.rows(4));
    if (g.wants(3)) plhs[2] = g.createDouble(g.rows(4), g.rows(1));

    run(g, [&] {
        nanoMat<double> X(prhs[0]);
        nanoMat<double> y(prhs[1]);
        nanoMat<double> W2(prhs[2]);
        nanoMat<double> W1(prhs[3]);
        nanoMat<double> w(prhs[4]);
        const int H = W1.M, K = W2.M;
        const int Hp = padded_to_4(H);

        nanoMat<double> f(plhs[0]);

        nanoMat<double> W1p(Hp, X.M, 0.0);
        if (H > 0)   // (an empty W1 may still have up to 2^31 - 1 columns to walk)
            for (int m = 0; m < X.M; ++m)
                for (int j = 0; j < H; ++j) W1p(j, m) = W1(j, m);
        nanoMat<double> A(Hp, block_samples, 0.0);
        nanoMat<double> G(Hp, block_samples, 0.0);
        nanoMat<double> h(H, 1, 0.0);
        nanoMat<double> slope(H, 1, 0.0);
        nanoMat<double> s(K, 1, 0.0);
        nanoMat<double> p(K, 1, 0.0);
        nanoMat<double> delta(K, 1, 0.0);
        nanoMat<double> dW2T(g.wants(2) ? H : 0, g.wants(2) ? K : 0, 0.0);
        nanoMat<double> dW1p(g.wants(3) ? Hp : 0, g.wants(3) ? X.M : 0, 0.0);

        Problem P{X.data, y.data, W2.data, w.data, X.M, X.N, H, K, Hp, W1p.data, A.data, G.data,
                  h.data, slope.data, s.data, p.data, delta.data,
                  g.wants(2) ? dW2T.data : nullptr, g.wants(3) ? dW1p.data : nullptr, 0.0};
#if NANOMEX_HAVE_AVX2_PATH
        if (cpu_has_avx2())
            objective_pass_avx2(P);
        else
#endif
            objective_pass_base(P);

        f(0) = P.f;
        if (g.wants(2)) {
            nanoMat<double> dW2(plhs[1]);
            for (int j = 0; j < H; ++j)
                for (int k = 0; k < K; ++k) dW2(k, j) = dW2T(j, k);
        }
        if (g.wants(3)) {
            nanoMat<double> dW1(plhs[2]);
            if (H > 0)
                for (int m = 0; m < X.M; ++m)
                    for (int j = 0; j < H; ++j) dW1(j, m) = dW1p(j, m);
        }
    });
}
