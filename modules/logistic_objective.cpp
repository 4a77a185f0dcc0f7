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
// blocks: the scores of a block are one matrix product (W read in place),
// and the block's gradient terms are added into dW, 24 inputs of one class
// at a time, kept in registers while they run through the block's samples
// in order: the class term where the sample is of that class, then the
// subtraction, as in the sample-by-sample loops. Every element's sum runs
// over m or t in increasing order, so results do not depend on the block
// sizes or on the code path.
#include "classifier.h"
#include "dense_panel.h"
#include "gateway.h"
#include "softmax.h"

#include <cstddef>

namespace {

using simd::v4d;

const int block_samples = 64;          // samples per block, at most
const int chunk = 24;                  // inputs of one class held in registers by the gradient
                                       // (with their 24 values: no register spills)
const long long block_scores = 65536;   // score entries per block, at most

struct Problem {
    const double* X;   // D x S
    const double* y;
    const double* w;
    int D, S, K, Kp, nbmax;
    dense::Panel W;    // K x D, read in place
    double* Sc;        // Kp x nbmax: scores of a block
    double* p;         // K probabilities of one sample
    double* Q;         // K x nbmax: p_k*w(t) per sample of a block
    int* cls;          // nbmax: the class index of each sample of a block
    double* Xc;        // chunk x nbmax: chunk inputs of the block's samples, packed (on a cache line)
    double* dW;        // K x (at least D): the gradient, accumulated in place; null if not wanted
    double f;
};

// dW(k, m0 .. m0 + in - 1) for every class k, over the nb samples of a
// block whose inputs m0 .. m0 + chunk - 1 are packed in Xc (chunk per sample,
// zeros past `in`): for each row in turn, the chunk elements are held in registers
// while the row runs through the samples in order, the class term where the
// sample is of that class, then the subtraction.
template <bool Full>
__attribute__((always_inline)) inline void gradient_rows(const Problem& P, const double* Xc, int nb,
                                                         int m0, int in)
{
    constexpr int MV = chunk / 4;
    const std::ptrdiff_t K = P.K;
    for (std::ptrdiff_t k = 0; k < K; ++k) {
        double* row = P.dW + k + m0 * K;
        v4d acc[MV];
        if (Full) {
#pragma GCC unroll 8
            for (int v = 0; v < MV; ++v) {
                const double* r = row + 4 * v * K;
                const double t[4] = {r[0], r[K], r[2 * K], r[3 * K]};
                acc[v] = NANOMEX_LOAD4(t);
            }
        } else {
            double buf[4 * MV];
            for (int l = 0; l < 4 * MV; ++l) buf[l] = l < in ? row[l * K] : 0.0;
#pragma GCC unroll 8
            for (int v = 0; v < MV; ++v) acc[v] = NANOMEX_LOAD4(buf + 4 * v);
        }
        const double* q = P.Q + k;
        const double* xp = Xc;
        for (int i = 0; i < nb; ++i, q += K, xp += 4 * MV) {
            if (P.cls[i] == k) {
                const v4d wb = NANOMEX_SPLAT4(P.w[i]);
#pragma GCC unroll 8
                for (int v = 0; v < MV; ++v) acc[v] = wb * NANOMEX_LOAD4(xp + 4 * v) + acc[v];
            }
            const v4d qb = NANOMEX_SPLAT4(*q);
#pragma GCC unroll 8
            for (int v = 0; v < MV; ++v) acc[v] = acc[v] - qb * NANOMEX_LOAD4(xp + 4 * v);
        }
        if (Full) {
#pragma GCC unroll 8
            for (int v = 0; v < MV; ++v) {
                double* r = row + 4 * v * K;
                r[0] = acc[v][0];
                r[K] = acc[v][1];
                r[2 * K] = acc[v][2];
                r[3 * K] = acc[v][3];
            }
        } else {
            double buf[4 * MV];
#pragma GCC unroll 8
            for (int v = 0; v < MV; ++v) NANOMEX_STORE4(buf + 4 * v, acc[v]);
            for (int l = 0; l < in; ++l) row[l * K] = buf[l];
        }
    }
}

// The block's gradient terms, chunk inputs at a time; their values are first
// packed sample after sample, so that each row's pass through the samples
// reads one small contiguous stretch.
__attribute__((always_inline)) inline void gradient_block(const Problem& P, const double* Xb, int nb)
{
    const std::ptrdiff_t D = P.D;
    for (int m0 = 0; m0 < P.D; m0 += chunk) {
        const int in = P.D - m0 < chunk ? P.D - m0 : chunk;
        double* xc = P.Xc;
        for (int i = 0; i < nb; ++i, xc += chunk) {
            const double* x = Xb + i * D + m0;
            if (in == chunk) {
#pragma GCC unroll 8
                for (int v = 0; v < chunk / 4; ++v) NANOMEX_STORE4(xc + 4 * v, NANOMEX_LOAD4(x + 4 * v));
            } else {
                for (int l = 0; l < chunk; ++l) xc[l] = l < in ? x[l] : 0.0;
            }
        }
        if (in == chunk)
            gradient_rows<true>(P, P.Xc, nb, m0, in);
        else
            gradient_rows<false>(P, P.Xc, nb, m0, in);
    }
}

__attribute__((always_inline)) inline void objective_kernel(Problem& P)
{
    const int D = P.D, K = P.K, Kp = P.Kp;
    for (int t0 = 0; t0 < P.S; t0 += P.nbmax) {
        const int nb = P.S - t0 < P.nbmax ? P.S - t0 : P.nbmax;
        const double* Xb = P.X + static_cast<std::ptrdiff_t>(t0) * D;

        const std::ptrdiff_t ns = static_cast<std::ptrdiff_t>(Kp) * nb;
        for (std::ptrdiff_t e = 0; e < ns; ++e) P.Sc[e] = 0.0;
        if (K > 8 && K <= 12)
            dense::product_panel_12(K, nb, D, P.W, Xb, 1, D, P.Sc, Kp);
        else
            dense::product_panel(K, nb, D, P.W, Xb, 1, D, P.Sc, Kp);

        for (int i = 0; i < nb; ++i) {
            const int t = t0 + i;
            const int c = static_cast<int>(P.y[t]) - 1;
            const double wt = P.w[t];
            const double lp = softmax_log(P.Sc + static_cast<std::ptrdiff_t>(i) * Kp, P.p, K, c);
            P.f = lp * wt + P.f;
            if (!P.dW) continue;
            double* q = P.Q + static_cast<std::ptrdiff_t>(i) * K;
            for (int k = 0; k < K; ++k) q[k] = P.p[k] * wt;
            P.cls[i] = c;
        }

        if (P.dW) {
            Problem B = P;
            B.w = P.w + t0;   // indexed by position in the block
            gradient_block(B, Xb, nb);
        }
    }
}

NANOMEX_DISPATCH(objective_pass, objective_kernel, (Problem& P), (P))

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("logistic_objective", nlhs, nrhs, prhs);
    g.results(2);
    g.arguments(4, "X, y, W, wt");
    g.realDouble(1, "X");
    g.realDouble(2, "y");
    g.realDouble(3, "W");
    g.realDouble(4, "wt");
    const long long D = g.rows(1), S = g.columns(1);
    g.atLeastColumns(3, "W", D, "one per row of X");
    classifier::classes_for(g, 3, "W", 1, "X");
    g.atLeastElements(2, "y", S, "one label per column of X");
    g.atLeastElements(4, "wt", S, "one weight per column of X");
    classifier::labels_in_range(g, 2, "y", S, g.rows(3));
    plhs[0] = g.createDouble(1, 1);
    if (g.wants(2)) plhs[1] = g.createDouble(g.rows(3), g.columns(3));

    run(g, [&] {
        nanoMat<double> X(prhs[0]);
        nanoMat<double> y(prhs[1]);
        nanoMat<double> W(prhs[2]);
        nanoMat<double> w(prhs[3]);
        const int D = X.M, S = X.N, K = W.M;

        nanoMat<double> f(plhs[0]);
        if (S == 0) return;

        // Scratch, independent of D and S: per block of nb samples the scores
        // (Kp*nb), and with the gradient the coefficients, classes and 24
        // packed inputs ((K + 25)*nb), with nb <= 64 and nb*Kp <= 65536
        // unless one sample needs more;
        // the probabilities of one sample (K); at most 3 padded columns of W.
        // The gradient goes straight into the result; W is read in place.
        const bool grad = g.wants(2) && D > 0;
        const int Kp = padded_to_4(K);
        long long nbl = block_scores / Kp;
        if (nbl > block_samples) nbl = block_samples;
        if (nbl < 1) nbl = 1;
        if (nbl > S) nbl = S;
        const int nb = static_cast<int>(nbl);
        nanoMat<double> Sc(Kp, nb, 0.0);
        nanoMat<double> p(K, 1, 0.0);
        nanoMat<double> Q(grad ? K : 0, grad ? nb : 0);
        nanoMat<int> cls(grad ? nb : 0, 1);
        // (One column more than the inputs need: room to start them on a cache line.)
        nanoMat<double> Xc(grad ? chunk : 0, grad ? nb + 1 : 0);
        nanoMat<double> tail(Kp, static_cast<int>(dense::tail_columns(K, K, D)));

        Problem P{X.data, y.data, w.data, D, S, K, Kp, nb,
                  dense::make_panel(W.data, K, K, D, tail.data), Sc.data, p.data, Q.data, cls.data,
                  grad ? simd::aligned(Xc.data) : nullptr,
                  grad ? static_cast<double*>(mxGetData(plhs[1])) : nullptr, 0.0};
        objective_pass(P);
        f(0) = P.f;
    });
}
