// [f, dW2, dW1] = perceptron_train(X, y, W2, W1, w, rate): one pass of
// stochastic gradient ascent over the samples in the columns of X, training
// the two-layer network (table-tanh hidden units, no biases, softmax output)
// in place: W2 (K x H) and W1 (H x D) are overwritten after every sample.
//
// Per sample t of class c = trunc(y(t)) - 1 and weight w(t), with the
// weights as the previous sample left them:
//   h = my_tanh(W1*X(:,t));  slope = 1 - h.*h;  p = softmax(W2*h)
//   f += ln(p_c)*w(t), then f -= (v*0.0001)*v for every weight v (W2, then W1)
//   dW2 = w(t)*(onehot(c) - p)*h' - 0.0002*W2 - 0.0002*W2
//   dW1 = ((w(t)*(W2'*(onehot(c) - p))) .* slope)*X(:,t)' - 0.0002*W1 - 0.0002*W1
//   W2 += rate*dW2;  W1 += (rate*4)*dW1
// f is the sum over the pass; dW2 and dW1 are the steps of the last sample.
//
// One sweep over each weight matrix in storage order does all of a sample's
// work on that matrix: the step, the penalty (one chain of additions into f,
// in storage order), the decay and the update; the sweep over W1 also forms
// the next sample's hidden pre-activations from the updated weights. Every
// element sees exactly the operations of the step-by-step description.
#include "dense_update.h"
#include "gateway.h"
#include "network.h"
#include "softmax.h"
#include "tanh_table.h"

#include <cstddef>

namespace {

const double penalty = 0.0001;
const double decay = 0.0002;

struct Problem {
    const double* X;  // D x S
    const double* y;
    const double* w;
    double* W2;       // K x H, trained in place
    double* W1;       // H x D, trained in place
    double* dW2;      // K x H step
    double* dW1;      // H x D step
    double rate;
    int D, S, H, K;
    nanoMat<double>* table;
    double* h;        // H: pre-activations, then activations
    double* hn;       // H: the next sample's pre-activations
    double* slope;    // H
    double* g;        // H: (w(t)*back_j)*slope_j
    double* s;        // K scores
    double* p;        // K probabilities
    double* delta;    // K
    double f;
};

// h_j = sum_m x_m*W1(j,m), m outer and j inner.
__attribute__((always_inline)) inline void hidden_forward(const Problem& P, const double* x,
                                                          double* h)
{
    for (int j = 0; j < P.H; ++j) h[j] = 0.0;
    for (int m = 0; m < P.D; ++m)
        dense::add_scaled(h, x[m], P.W1 + static_cast<std::ptrdiff_t>(m) * P.H, P.H);
}

__attribute__((always_inline)) inline void train_pass(Problem& P)
{
    using dense::v4d;
    const int D = P.D, H = P.H, K = P.K;
    const double rate = P.rate, rate4 = P.rate * 4.0;
    if (P.S > 0) hidden_forward(P, P.X, P.h);

    for (int t = 0; t < P.S; ++t) {
        const double* x = P.X + static_cast<std::ptrdiff_t>(t) * D;
        const double* xn = t + 1 < P.S ? x + D : nullptr;
        const double wt = P.w[t];
        const int c = static_cast<int>(P.y[t]) - 1;

        // Activations, scores, probabilities, objective.
        for (int j = 0; j < H; ++j) {
            P.h[j] = my_tanh(P.h[j], P.table);
            P.slope[j] = 1.0 - P.h[j] * P.h[j];
        }
        for (int k = 0; k < K; ++k) P.s[k] = 0.0;
        for (int j = 0; j < H; ++j) {
            const double* w2 = P.W2 + static_cast<std::ptrdiff_t>(j) * K;
            for (int k = 0; k < K; ++k) P.s[k] = w2[k] * P.h[j] + P.s[k];
        }
        const double lp = softmax_log(P.s, P.p, K, c);
        double f = lp * wt + P.f;
        for (int k = 0; k < K; ++k) P.delta[k] = -P.p[k];
        P.delta[c] = P.delta[c] + 1.0;

        // Output layer, column by column: the error carried back through the
        // old column, then step, penalty, decay and update of its elements.
        for (int j = 0; j < H; ++j) {
            double* w2 = P.W2 + static_cast<std::ptrdiff_t>(j) * K;
            double* d2 = P.dW2 + static_cast<std::ptrdiff_t>(j) * K;
            double back = 0.0;
            for (int k = 0; k < K; ++k) back = w2[k] * P.delta[k] + back;
            P.g[j] = (wt * back) * P.slope[j];
            const double hj = P.h[j];
            for (int k = 0; k < K; ++k) {
                const double v = w2[k];
                double d = d2[k] * 0.0;
                if (k == c) d = wt * hj + d;
                d = d - (wt * P.p[k]) * hj;
                f = f - (v * penalty) * v;
                d = d - v * decay;
                d = d - decay * v;
                d2[k] = d;
                w2[k] = rate * d + v;
            }
        }

        // Hidden layer, in storage order (m outer, j inner); the updated
        // weights go straight into the next sample's pre-activations.
        for (int j = 0; j < H; ++j) P.hn[j] = 0.0;
        const v4d pen = NANOMEX_SPLAT4(penalty), dec = NANOMEX_SPLAT4(decay);
        const v4d r4 = NANOMEX_SPLAT4(rate4), zero = NANOMEX_SPLAT4(0.0);
        for (int m = 0; m < D; ++m) {
            double* w1 = P.W1 + static_cast<std::ptrdiff_t>(m) * H;
            double* d1 = P.dW1 + static_cast<std::ptrdiff_t>(m) * H;
            const double xm = x[m];
            const double xnm = xn ? xn[m] : 0.0;
            const v4d xv = NANOMEX_SPLAT4(xm), xnv = NANOMEX_SPLAT4(xnm);
            int j = 0;
            for (; j + 4 <= H; j += 4) {
                const v4d v = NANOMEX_LOAD4(w1 + j);
                v4d d = NANOMEX_LOAD4(d1 + j) * zero;
                d = NANOMEX_LOAD4(P.g + j) * xv + d;
                const v4d q = (v * pen) * v;
                f = f - q[0];
                f = f - q[1];
                f = f - q[2];
                f = f - q[3];
                d = d - v * dec;
                d = d - dec * v;
                NANOMEX_STORE4(d1 + j, d);
                const v4d vn = r4 * d + v;
                NANOMEX_STORE4(w1 + j, vn);
                if (xn) NANOMEX_STORE4(P.hn + j, xnv * vn + NANOMEX_LOAD4(P.hn + j));
            }
            for (; j < H; ++j) {
                const double v = w1[j];
                double d = d1[j] * 0.0;
                d = P.g[j] * xm + d;
                f = f - (v * penalty) * v;
                d = d - v * decay;
                d = d - decay * v;
                d1[j] = d;
                const double vn = rate4 * d + v;
                w1[j] = vn;
                if (xn) P.hn[j] = xnm * vn + P.hn[j];
            }
        }
        P.f = f;
        double* tmp = P.h;
        P.h = P.hn;
        P.hn = tmp;
    }
}

NANOMEX_DISPATCH(train, train_pass, (Problem& P), (P))

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("perceptron_train", nlhs, nrhs, prhs);
    g.results(3);
    const Arguments read = g.arguments(6, "X, y, W2, W1, wt, rate");
    check_network_classes(g);
    const double rate = g.doubleSetting(6, "rate");
    g.writtenInPlace(read, 3, "W2");   // trained in place
    g.writtenInPlace(read, 4, "W1");
    check_network_shapes(g);   // every label, before the first update
    plhs[0] = g.createDouble(1, 1);
    // The steps live in the results when asked for, in temporaries otherwise.
    if (g.wants(2)) plhs[1] = g.createDouble(g.rows(3), g.rows(4));
    if (g.wants(3)) plhs[2] = g.createDouble(g.rows(4), g.rows(1));

    run(g, [&] {
        nanoMat<double> table(tanh_table::trainer_entries, 1);
        fill_tanh_table(table, tanh_table::trainer_step);
        nanoMat<double> X(prhs[0]);
        nanoMat<double> y(prhs[1]);
        nanoMat<double> W2(prhs[2]);
        nanoMat<double> W1(prhs[3]);
        nanoMat<double> w(prhs[4]);
        const int H = W1.M, K = W2.M;

        nanoMat<double> f(plhs[0]);
        // Scratch, independent of S: the step temporaries below (at most
        // K*H + H*D, the size of the weights: each sample's step starts from
        // the previous one times 0.0, so an infinite or NaN step element
        // carries over), seven vectors of H or K and the 2001-entry table.
        nanoMat<double> dW2tmp(g.wants(2) ? 0 : K, g.wants(2) ? 0 : H, 0.0);
        nanoMat<double> dW1tmp(g.wants(3) ? 0 : H, g.wants(3) ? 0 : X.M, 0.0);
        double* dW2 = g.wants(2) ? static_cast<double*>(mxGetData(plhs[1])) : dW2tmp.data;
        double* dW1 = g.wants(3) ? static_cast<double*>(mxGetData(plhs[2])) : dW1tmp.data;

        nanoMat<double> p(K, 1, 0.0);
        nanoMat<double> h(H, 1, 0.0);
        nanoMat<double> slope(H, 1, 0.0);
        nanoMat<double> delta(K, 1, 0.0);
        nanoMat<double> gs(H, 1, 0.0);
        nanoMat<double> hn(H, 1, 0.0);
        nanoMat<double> s(K, 1, 0.0);

        Problem P{X.data, y.data, w.data, W2.data, W1.data, dW2, dW1, rate, X.M, X.N, H, K,
                  &table, h.data, hn.data, slope.data, gs.data, s.data, p.data, delta.data,
                  0.0};
        train(P);
        f(0) = P.f;
    });
}
