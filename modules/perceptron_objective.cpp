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
//   dW1 += ((W2'*(onehot(c) - p))*w(t) .* slope)*X(:,t)'  (0 where slope is 0)
//
// The weights are fixed for the whole call, so the samples are taken in
// blocks: the hidden pre-activations of a block are one matrix product, and
// the hidden gradient of a block another. Every element's sum still runs
// over m, j, k or t in increasing order from 0.0, exactly as sample-by-sample
// loops would add it, so the results do not depend on the block sizes or on
// the code path. The hidden gradient leaves out a sample's terms for six
// inputs that are all +-0 (images on a blank background) when they add only
// +-0 to sums that start at the host's +0.0, which changes no bit.
#include "dense_packed.h"
#include "dense_panel.h"
#include "dense_update.h"
#include "gateway.h"
#include "network.h"
#include "softmax.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

using simd::v4d;

const int block_samples = 256;          // samples per block, at most
const long long block_hidden = 65536;   // hidden units times samples per block, at most
                                        // (unless one sample needs more)
const int block_inputs = 256;           // inputs per stretch of the hidden product
const long long packed_whole = 1 << 20; // W1 is packed once for the call when its packed
                                        // rows have at most this many elements (8 MiB)

struct Problem {
    const double* X;    // D x S
    const double* y;
    const double* w;
    int D, S, H, K, Hp, Kp, nbmax, nmmax;
    const double* W1;   // H x D
    dense::Panel W2;    // K x H, read in place
    dense::Panel W2T;   // H x K: W2 transposed, for the hidden errors
    double* W1s;        // W1's rows packed in groups of 8, stretch by stretch of nmmax inputs:
                        // every stretch (stretch at m0 from W1s + m0*H8), or one at a time
    bool whole;         // every stretch packed, once for the call
    double* bbuf;       // 6*nbmax: six rows of X at a time, for the hidden gradient
    int* at;            // nbmax: the samples of a block the hidden gradient takes (dense::Sparse)
    unsigned char* Gbad;   // nbmax: the sample's hidden errors hold an Inf or a NaN
    double* A;          // Hp x nbmax: hidden pre-activations, then activations h
    double* Sl;         // Hp x nbmax: slopes
    double* Sc;         // Kp x nbmax: scores
    double* p;          // K probabilities of one sample
    double* Dl;         // K x nbmax: output errors (onehot(c) - p)
    double* Bk;         // Hp x nbmax: errors carried back, W2'*delta
    double* G;          // hidden error times slope of a block, rows packed in groups of 8
                        // (8*nbmax apart; rows past H stay 0)
    double* dW2T;       // H x K accumulator (dW2 transposed), or null when not wanted
    double* dW1;        // H x D: the result, accumulated in place, or null when not wanted
    double f;
};

__attribute__((always_inline)) inline void zero(double* a, std::ptrdiff_t n)
{
    for (std::ptrdiff_t e = 0; e < n; ++e) a[e] = 0.0;
}

__attribute__((always_inline)) inline void objective_kernel(Problem& P)
{
    const int D = P.D, H = P.H, K = P.K, Hp = P.Hp, Kp = P.Kp;
    const bool grad = P.dW2T || P.dW1;
    const std::ptrdiff_t gsG = 8 * static_cast<std::ptrdiff_t>(P.nbmax);
    const std::ptrdiff_t H8 = (H + 7) / 8 * 8;
    // Whether the hidden gradient looks for samples to leave out: given up
    // for the next blocks_off blocks when a block left out too few to pay
    // for the looking (dense data), then tried again.
    const int blocks_off = 16;
    int off = 0;
    for (int t0 = 0; t0 < P.S; t0 += P.nbmax) {
        const int nb = P.S - t0 < P.nbmax ? P.S - t0 : P.nbmax;
        const double* Xb = P.X + static_cast<std::ptrdiff_t>(t0) * D;
        const std::ptrdiff_t na = static_cast<std::ptrdiff_t>(Hp) * nb;

        // Hidden pre-activations of the block: A(j,i) = sum_m W1(j,m)*X(m,t0+i).
        zero(P.A, na);
        for (int m0 = 0; m0 < D; m0 += P.nmmax) {
            const int nm = D - m0 < P.nmmax ? D - m0 : P.nmmax;
            // Packed in the first block when every stretch is kept, else in every block.
            double* Ws = P.whole ? P.W1s + m0 * H8 : P.W1s;
            if (!P.whole || t0 == 0)
                dense::pack_rows<8>(P.W1 + static_cast<std::ptrdiff_t>(m0) * H, H, H, nm, Ws, 8 * nm);
            dense::product_packed<8>(H, nb, nm, Ws, 8 * nm, Xb + m0, 1, D, P.A, Hp, nullptr);
        }

        // Activations and slopes: the exponentials one by one, the rest a
        // vector at a time (element by element, the same operations).
        for (std::ptrdiff_t e = 0; e < na; ++e) P.A[e] = std::exp(-P.A[e]);
        {
            const v4d one = NANOMEX_SPLAT4(1.0), half = NANOMEX_SPLAT4(0.5);
            const v4d big = NANOMEX_SPLAT4(DBL_MAX), zv = NANOMEX_SPLAT4(0.0);
            for (std::ptrdiff_t e = 0; e < na; e += 4) {   // na is a multiple of 4
                const v4d ev = NANOMEX_LOAD4(P.A + e);
                const v4d e1 = ev + one;
                NANOMEX_STORE4(P.A + e, one / e1 - half);
                const v4d sl = (ev / e1) / e1;
                NANOMEX_STORE4(P.Sl + e, ev > big ? zv : sl);
            }
        }

        // Scores of the block: Sc(k,i) = sum_j h(j,i)*W2(k,j).
        zero(P.Sc, static_cast<std::ptrdiff_t>(Kp) * nb);
        dense::product_panel(K, nb, H, P.W2, P.A, 1, Hp, P.Sc, Kp);

        for (int i = 0; i < nb; ++i) {
            const int t = t0 + i;
            const int c = static_cast<int>(P.y[t]) - 1;
            const double wt = P.w[t];
            const double lp = softmax_log(P.Sc + static_cast<std::ptrdiff_t>(i) * Kp, P.p, K, c);
            P.f = lp * wt + P.f;
            if (!grad) continue;

            if (P.dW2T) {
                const double* h = P.A + static_cast<std::ptrdiff_t>(i) * Hp;
                dense::add_scaled(P.dW2T + static_cast<std::ptrdiff_t>(c) * H, wt, h, H);
                for (int k = 0; k < K; ++k)
                    dense::sub_scaled(P.dW2T + static_cast<std::ptrdiff_t>(k) * H, wt * P.p[k], h, H);
            }
            if (!P.dW1) continue;
            double* delta = P.Dl + static_cast<std::ptrdiff_t>(i) * K;
            for (int k = 0; k < K; ++k) delta[k] = -P.p[k];
            delta[c] = delta[c] + 1.0;
        }
        if (!P.dW1) continue;

        // Errors carried back: Bk(j,i) = sum_k W2(k,j)*delta(k,i); then the
        // hidden errors times the slopes, packed for the gradient product.
        // A slope of 0 (a saturated unit) gives 0 whatever back is, also
        // where W2'*delta lies beyond the double range (Inf*0 would be NaN);
        // elsewhere the product is +-0 then, and adding +-0 leaves every
        // element of dW1 as it is, so this changes no other bit.
        zero(P.Bk, na);
        dense::product_panel(H, nb, K, P.W2T, P.Dl, 1, K, P.Bk, Hp);
        const bool look = off == 0;
        const v4d zv = NANOMEX_SPLAT4(0.0);
        for (int i = 0; i < nb; ++i) {
            const double wt = P.w[t0 + i];
            const double* back = P.Bk + static_cast<std::ptrdiff_t>(i) * Hp;
            const double* slope = P.Sl + static_cast<std::ptrdiff_t>(i) * Hp;
            double* g = P.G + 8 * static_cast<std::ptrdiff_t>(i);
            const v4d wv = NANOMEX_SPLAT4(wt);
            simd::v4l bad = zv != zv;   // Inf or NaN met (Inf*0 and NaN*0 are NaN)
            // Four rows at a time, the last 1 to 3 through partial loads and
            // stores (their other lanes: slope 0, so 0, never stored).
            for (int j = 0; j < H; j += 4) {
                const int n = H - j < 4 ? H - j : 4;
                const v4d sl = n == 4 ? NANOMEX_LOAD4(slope + j) : NANOMEX_LOADN(slope + j, n);
                const v4d bk = n == 4 ? NANOMEX_LOAD4(back + j) : NANOMEX_LOADN(back + j, n);
                const v4d v = sl == zv ? zv : (bk * wv) * sl;
                if (n == 4)
                    NANOMEX_STORE4(g + (j >> 3) * gsG + (j & 7), v);
                else
                    NANOMEX_STOREN(g + (j >> 3) * gsG + (j & 7), n, v);
                bad = bad | (v * zv != zv);
            }
            if (look) P.Gbad[i] = ((bad[0] | bad[1]) | (bad[2] | bad[3])) != 0;
        }

        // Hidden gradient of the block: dW1(j,m) += G(j,i)*X(m,t0+i), i in order,
        // into the host's zeros: samples whose six inputs are all 0 and whose G
        // is finite add nothing and are left out (dense::Sparse).
        dense::Sparse zeros{P.at, P.Gbad};
        dense::product_packed<8>(H, D, nb, P.G, gsG, Xb, D, 1, P.dW1, H, P.bbuf, look ? &zeros : nullptr);
        if (look)
            off = zeros.kept * 10 > zeros.looked * 9 ? blocks_off : 0;   // fewer than 1 in 10 left out
        else
            --off;
    }
}

NANOMEX_DISPATCH(objective_pass, objective_kernel, (Problem& P), (P))

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("perceptron_objective", nlhs, nrhs, prhs);
    g.results(3);
    g.arguments(5, "X, y, W2, W1, wt");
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
        const int D = X.M, S = X.N, H = W1.M, K = W2.M;

        nanoMat<double> f(plhs[0]);
        if (S == 0) return;

        // Scratch, independent of D and S: per block of nb samples (nb <=
        // 256, H*nb <= 65536 unless nb = 1) the activations, slopes, errors
        // carried back and hidden errors ((H + 7)*nb each) and the scores
        // and output errors (K + 3)*nb each); W1's rows packed for one
        // stretch of at most 256 inputs ((H + 7)*256); six inputs of the
        // block's samples (6*nb) and which of them a tile takes (nb ints and
        // nb bytes); W2 transposed (H*K) and at most 3 padded columns of W2;
        // all of W1's rows packed instead of one stretch when that is at
        // most 2^20 doubles (8 MiB);
        // dW2 transposed (H*K, for dW2 only). dW1 is accumulated straight
        // into the result: nothing of the size of W1 is made.
        const int Hp = padded_to_4(H), Kp = padded_to_4(K);
        const int H8 = (H + 7) / 8 * 8;
        long long nbl = block_hidden / (H8 > 0 ? H8 : 1);
        if (nbl > block_samples) nbl = block_samples;
        if (nbl < 1) nbl = 1;
        if (nbl > S) nbl = S;
        const int nb = static_cast<int>(nbl);
        // Stretches of equal length, at most block_inputs each.
        const int nm = D == 0 ? 0 : (D + (D + block_inputs - 1) / block_inputs - 1) /
                                        ((D + block_inputs - 1) / block_inputs);
        const bool grad1 = g.wants(3) && H > 0 && D > 0;   // dW1 has elements
        const bool whole = static_cast<long long>(H8) * D <= packed_whole;
        // (One column more than needed in each: at least simd::slack doubles,
        // room to start the buffers on a cache line.)
        nanoMat<double> W1s(H8, (whole && H8 > 0 ? D : nm) + 1);
        nanoMat<double> bbuf(grad1 ? 6 : 0, grad1 ? nb + 2 : 0);
        nanoMat<double> A(Hp, nb, 0.0);
        nanoMat<double> Sl(Hp, nb, 0.0);
        nanoMat<double> Sc(Kp, nb, 0.0);
        nanoMat<double> p(K, 1, 0.0);
        nanoMat<double> Dl(grad1 ? K : 0, grad1 ? nb : 0, 0.0);
        nanoMat<double> Bk(grad1 ? Hp : 0, grad1 ? nb : 0, 0.0);
        nanoMat<double> G(grad1 ? H8 : 0, grad1 ? nb + 1 : 0, 0.0);
        nanoMat<double> W2T(grad1 ? H : 0, grad1 ? K : 0);
        nanoMat<int> at(grad1 ? nb : 0, 1);
        nanoMat<unsigned char> Gbad(grad1 ? nb : 0, 1);
        if (grad1)
            for (int k = 0; k < K; ++k)
                for (int j = 0; j < H; ++j) W2T(j, k) = W2(k, j);
        nanoMat<double> W2tail(Kp, static_cast<int>(dense::tail_columns(K, K, H)));
        nanoMat<double> W2Ttail(grad1 ? Hp : 0, grad1 ? static_cast<int>(dense::tail_columns(H, H, K)) : 0);
        nanoMat<double> dW2T(g.wants(2) ? H : 0, g.wants(2) ? K : 0, 0.0);

        Problem P{X.data, y.data, w.data, D, S, H, K, Hp, Kp, nb, nm, W1.data,
                  dense::make_panel(W2.data, K, K, H, W2tail.data),
                  grad1 ? dense::make_panel(W2T.data, H, H, K, W2Ttail.data) : dense::Panel{},
                  H8 > 0 ? simd::aligned(W1s.data) : W1s.data, whole,
                  grad1 ? simd::aligned(bbuf.data) : nullptr, at.data, Gbad.data, A.data, Sl.data, Sc.data, p.data,
                  Dl.data, Bk.data, grad1 ? simd::aligned(G.data) : nullptr,
                  g.wants(2) ? dW2T.data : nullptr,
                  grad1 ? static_cast<double*>(mxGetData(plhs[2])) : nullptr, 0.0};
        objective_pass(P);

        f(0) = P.f;
        if (g.wants(2)) {
            nanoMat<double> dW2(plhs[1]);
            for (int j = 0; j < H; ++j)
                for (int k = 0; k < K; ++k) dW2(k, j) = dW2T(j, k);
        }
    });
}
