// projection_tree_eval at depth 12 (4095 directions), 10^5 samples of D = 64,
// through the stand-in host, against the descent written plainly: one sample
// at a time, each projection a chain over d, the cache of the definition.
// Both give the same leaves; the goal against the m-code peer is checked by
// bench/image_kernels.m. Memory: peak extra per call (see memory.h), the
// result included.
#include "harness.h"
#include "memory.h"
#include "timing.h"

#include <cstdio>
#include <random>
#include <vector>

int main()
{
    const int depth = 12, inner = (1 << depth) - 1, nodes = 2 * inner + 1, D = 64;
    const size_t N = 100000;
    std::mt19937 gen(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    nt::Array proj = nt::dmat(nodes, 1), thr = nt::dmat(nodes, 1), ch = nt::dmat(nodes, 2);
    for (int n = 1; n <= inner; ++n) {
        proj.pr()[n - 1] = n;
        thr.pr()[n - 1] = 0.1 * normal(gen);
        ch.pr()[n - 1] = 2 * n;
        ch.pr()[n - 1 + nodes] = 2 * n + 1;
    }
    nt::Array X = nt::dmat(D, N), V = nt::dmat(D, inner), mu = nt::dmat(D, 1);
    for (size_t e = 0; e < X.numel(); ++e) X.pr()[e] = normal(gen);
    for (size_t e = 0; e < V.numel(); ++e) V.pr()[e] = normal(gen);
    for (int i = 0; i < D; ++i) mu.pr()[i] = 0.1 * normal(gen);

    nt::Module m("projection_tree_eval");
    std::vector<double> got;
    auto module = [&] {
        nt::Result r = m.call(1, {proj, thr, ch, X, V, mu});
        got = r.out[0].values();
    };
    std::vector<double> leaves;
    auto plain = [&] {
        std::vector<double> out(N), cache(inner), centred(D);
        for (size_t s = 0; s < N; ++s) {
            std::fill(cache.begin(), cache.end(), 0.0);
            for (int i = 0; i < D; ++i) centred[i] = X[i + s * D] - mu[i];
            long node = 1;
            while (static_cast<long>(proj[node - 1]) != 0) {
                const long p = static_cast<long>(proj[node - 1]);
                double v = cache[p - 1];
                if (v == 0.0) {
                    for (int i = 0; i < D; ++i) v = v + centred[i] * V[(p - 1) * D + i];
                    cache[p - 1] = v;
                }
                node = static_cast<long>(ch[(node - 1) + (v > thr[node - 1] ? nodes : 0)]);
            }
            out[s] = double(node);
        }
        leaves.swap(out);
    };
    const double t_module = best_of(9, module);
    const double t_plain = best_of(3, plain);
    const double m_module = peak_extra_mb([&] { nt::Result r = m.call(1, {proj, thr, ch, X, V, mu}); });
    const double m_plain = peak_extra_mb(plain);
    std::printf("projection_tree_eval, depth %d (K = %d), %zu samples of D = %d, random normal\n",
                depth, inner, N, D);
    std::printf("  module                            %8.2f ms  (%.2f ns per multiply-add)  "
                "peak extra %6.2f MB\n",
                1e3 * t_module, 1e9 * t_module / (double(N) * depth * D), m_module);
    std::printf("  one sample at a time (plain C++)  %8.2f ms  plain/module = %4.2f (no goal)  "
                "peak extra %6.2f MB%s\n",
                1e3 * t_plain, t_plain / t_module, m_plain, got == leaves ? "" : "  LEAVES DIFFER");
    return got == leaves ? 0 : 1;
}
