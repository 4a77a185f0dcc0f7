// How fast the objectives' inner kernels run on this machine with their data
// in the first-level cache, and the least time a call on the network
// benchmark's shapes would take if every stage ran at those rates, one after
// another as the modules run them. The figures bound what blocking and loop
// order can still win: bench/network_kernels.m sets the modules against
// their peers, and a goal that needs less time than the bound here cannot be
// met with these kernels (fixed sum order, no FMA, one thread).
//
//   register peak   12 independent chains of a product and a difference, no
//                   memory operands: the processor's limit without FMA;
//   8x6 tile        the packed-product tile of the forward passes and dW1
//                   (2 vector loads and 6 broadcasts per 48 multiply-adds);
//   gradient row    one class's 48 gradient elements held in registers while
//                   it runs through a block's samples (12 vector loads per
//                   48 multiply-adds: the class term of each sample falls on
//                   one row, so rows cannot share the loads);
//   exp, log        the C library's, per call (the objectives take one per
//                   score and per hidden unit, and one log per sample).
#include "dense_packed.h"
#include "timing.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using simd::v4d;

__attribute__((always_inline)) inline void register_peak_kernel(long steps, double* out)
{
    // acc <- acc - acc*c: each accumulator a chain of a product and a
    // difference, twelve chains side by side (12 + 1 registers).
    v4d acc[12];
    for (int j = 0; j < 12; ++j) {
        const double a = 1.0 + j;
        acc[j] = v4d{a, a, a, a};
    }
    const v4d c = NANOMEX_SPLAT4(1e-12);
    for (long s = 0; s < steps; ++s)
#pragma GCC unroll 12
        for (int j = 0; j < 12; ++j) acc[j] = acc[j] - acc[j] * c;
    v4d r = acc[0];
    for (int j = 1; j < 12; ++j) r = r + acc[j];
    NANOMEX_STORE4(out, r);
}
NANOMEX_DISPATCH(register_peak, register_peak_kernel, (long steps, double* out), (steps, out))

__attribute__((always_inline)) inline void tile_kernel(const double* Ap, const double* B, double* C,
                                                       long n)
{
    dense::tile<8, 6>(dense::PackedColumns<8>{Ap}, 8, B, 6, 1, C, 8, n);
}
NANOMEX_DISPATCH(tile8x6, tile_kernel, (const double* Ap, const double* B, double* C, long n),
                 (Ap, B, C, n))

__attribute__((always_inline)) inline void row_kernel(const double* Xc, const double* coef,
                                                      const int* step, int n, double* row)
{
    v4d acc[12];
#pragma GCC unroll 12
    for (int v = 0; v < 12; ++v) acc[v] = NANOMEX_LOAD4(row + 4 * v);
    for (int j = 0; j < n; ++j) {
        const double* xp = Xc + 48 * static_cast<std::ptrdiff_t>(step[j]);
        const v4d cb = NANOMEX_SPLAT4(coef[j]);
#pragma GCC unroll 12
        for (int v = 0; v < 12; ++v) acc[v] = acc[v] - cb * NANOMEX_LOAD4(xp + 4 * v);
    }
#pragma GCC unroll 12
    for (int v = 0; v < 12; ++v) NANOMEX_STORE4(row + 4 * v, acc[v]);
}
NANOMEX_DISPATCH(gradient_row, row_kernel,
                 (const double* Xc, const double* coef, const int* step, int n, double* row),
                 (Xc, coef, step, n, row))

// Pairs (a product and a sum) per nanosecond of f(), which does `pairs` of them.
template <class F>
double rate(double pairs, F&& f)
{
    return pairs / best_of(5, f) * 1e-9;
}

} // namespace

int main()
{
    std::printf("objective kernels%s, operands in the first-level cache (best of 5 runs)\n",
                cpu_has_avx2() ? " (AVX2 path)" : " (baseline path)");

    double sink[4];
    const long peak_steps = 50000000;
    const double peak = rate(48.0 * peak_steps, [&] { register_peak(peak_steps, sink); });

    // One packed group of 8 rows over 256 steps, 6 columns: 16 KiB + 12 KiB.
    const long n = 256, tile_calls = 100000;
    std::vector<double> Abuf(8 * n + simd::slack), Bbuf(6 * n + simd::slack), Cbuf(48 + simd::slack);
    double* Ap = simd::aligned(Abuf.data());
    double* B = simd::aligned(Bbuf.data());
    double* C = simd::aligned(Cbuf.data());
    for (long e = 0; e < 8 * n; ++e) Ap[e] = 1e-3 * (e % 17);
    for (long e = 0; e < 6 * n; ++e) B[e] = 1e-3 * (e % 13);
    for (int e = 0; e < 48; ++e) C[e] = 0.0;
    const double tile = rate(48.0 * n * tile_calls, [&] {
        for (long c = 0; c < tile_calls; ++c) tile8x6(Ap, B, C, n);
    });

    // 64 samples of 48 inputs (24 KiB), one class's 70 steps (64 samples, 6 class terms).
    const int nb = 64, steps = 70, row_calls = 400000;
    std::vector<double> Xbuf(48 * nb + simd::slack), rowbuf(48 + simd::slack);
    double* Xc = simd::aligned(Xbuf.data());
    double* row = simd::aligned(rowbuf.data());
    std::vector<double> coef(steps);
    std::vector<int> step(steps);
    for (int e = 0; e < 48 * nb; ++e) Xc[e] = 1e-3 * (e % 11);
    for (int e = 0; e < 48; ++e) row[e] = 0.0;
    for (int j = 0, t = 0; j < steps; ++j) {
        step[j] = t;
        coef[j] = 1e-6 * (j + 1);
        if (j % 11 != 5) ++t;   // every eleventh step a class term: its sample once more
    }
    const double grow = rate(48.0 * steps * row_calls, [&] {
        for (int c = 0; c < row_calls; ++c) gradient_row(Xc, coef.data(), step.data(), steps, row);
    });

    // The library's exp and log over arguments like scores and activations.
    const int calls = 2000000;
    std::vector<double> args(calls), res(calls);
    for (int e = 0; e < calls; ++e) args[e] = -4.0 + 8.0 * (e % 1000) / 1000.0;
    const double t_exp = best_of(5, [&] {
        for (int e = 0; e < calls; ++e) res[e] = std::exp(args[e]);
    }) / calls;
    for (int e = 0; e < calls; ++e) args[e] = 0.05 + 0.9 * (e % 1000) / 1000.0;
    const double t_log = best_of(5, [&] {
        for (int e = 0; e < calls; ++e) res[e] = std::log(args[e]);
    }) / calls;

    std::printf("  register peak                 %6.2f multiply-adds per ns\n", peak);
    std::printf("  8x6 tile                      %6.2f per ns (%.0f%% of the peak)\n", tile,
                100 * tile / peak);
    std::printf("  gradient row                  %6.2f per ns (%.0f%% of the peak)\n", grow,
                100 * grow / peak);
    std::printf("  exp %.2f ns, log %.2f ns per call\n", t_exp * 1e9, t_log * 1e9);

    // The network benchmark's shapes: Fashion-MNIST's training set and the
    // dense inputs of the same size.
    const double D = 784, S = 60000, K = 10, H = 100;
    const double lf = K * D * S / tile * 1e-9 + (K * S * t_exp + S * t_log);
    const double lg = (K + 1) * D * S / grow * 1e-9;
    const double pf = H * D * S / tile * 1e-9 + 2 * K * H * S / tile * 1e-9 +
                      ((H + K) * S * t_exp + S * t_log);
    const double pg = H * D * S / tile * 1e-9 + ((K + 1) * H + K * H) * S / tile * 1e-9;
    std::printf("least time on D = 784, S = 60000, K = 10, H = 100 at these rates (the stages\n"
                "one after another; scores and gradients counted at the tile's rate, padding,\n"
                "packing, memory and the other element-wise work counted as free):\n");
    std::printf("  logistic_objective, f alone     %6.1f ms\n", lf * 1e3);
    std::printf("  logistic_objective, f and dW    %6.1f ms\n", (lf + lg) * 1e3);
    std::printf("  perceptron_objective, f alone   %6.1f ms\n", pf * 1e3);
    std::printf("  perceptron_objective, all       %6.1f ms\n", (pf + pg) * 1e3);
    std::printf("(a goal of r times a peer that takes T is out of reach when T/r is below these)\n");
    volatile double keep = sink[0] + C[0] + row[0] + res[calls / 2];   // the work is used
    (void)keep;
    return 0;
}
