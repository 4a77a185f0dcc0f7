// squash_interp against the C library's tanh and against a plain
// read-and-write pass over the same bytes, on 10^7 elements. The lookup loop
// is timed on a result array that already exists; creating a fresh result
// (first writes to new pages) is timed apart, through the module. Memory:
// peak extra per call (see memory.h).
#include "harness.h"
#include "memory.h"
#include "timing.h"
#include "tanh_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    const std::ptrdiff_t n = 10000000;
    std::vector<double> x(n), y(n, 0.0);
    for (std::ptrdiff_t e = 0; e < n; ++e) x[e] = -12.0 + 24.0 * (double(e) / double(n));

    nanoMat<double> table(tanh_table::module_entries, 1);
    fill_tanh_table(table, tanh_table::module_step);

    volatile double sink = 0;
    auto lookup = [&] {
        tanh_lookup_module_array(x.data(), y.data(), n, table.data);
        sink = y[n / 3];
    };
    auto libm = [&] {
        for (std::ptrdiff_t e = 0; e < n; ++e) y[e] = std::tanh(x[e]);
        sink = y[n / 3];
    };
    const double t_lookup = best_of(7, lookup);
    const double t_libm = best_of(3, libm);
    const double t_copy = best_of(7, [&] {
        const double* __restrict s = x.data();
        double* __restrict d = y.data();
        for (std::ptrdiff_t e = 0; e < n; ++e) d[e] = s[e];
        sink = y[n / 3];
    });

    // End to end through the stand-in host: fresh result, table, loop.
    nt::Module m("squash_interp");
    nt::Array hx = nt::dmat(n, 1, x);
    auto module = [&] {
        nt::Result r = m.call(1, {hx});
        sink = r.out[0].pr()[n / 3];
    };
    const double t_module = best_of(5, module);
    // Fresh results on both sides: the module's, and a new array for tanh.
    auto libm_fresh = [&] {
        std::vector<double> z(n);
        for (std::ptrdiff_t e = 0; e < n; ++e) z[e] = std::tanh(x[e]);
        sink = z[n / 3];
    };
    const double m_lookup = peak_extra_mb(lookup), m_libm = peak_extra_mb(libm);
    const double m_module = peak_extra_mb(module), m_libm_fresh = peak_extra_mb(libm_fresh);
    (void)sink;

    const auto verdict = [](bool met) { return met ? "met" : "missed"; };
    std::printf("squash_interp, %td elements evenly spaced in [-12, 12] (best of several runs)\n", n);
    std::printf("  lookup loop (existing result)   %8.2f ms                                        "
                "peak extra %6.2f MB\n",
                1e3 * t_lookup, m_lookup);
    std::printf("  C library tanh loop             %8.2f ms   lookup is %5.1fx faster (goal >= 5: %s)  "
                "peak extra %6.2f MB\n",
                1e3 * t_libm, t_libm / t_lookup, verdict(t_libm / t_lookup >= 5), m_libm);
    std::printf("  plain read-and-write pass       %8.2f ms   lookup takes %4.2fx its time (goal <= 2: %s)\n",
                1e3 * t_copy, t_lookup / t_copy, verdict(t_lookup / t_copy <= 2));
    std::printf("  module call, fresh result       %8.2f ms   of which creating the result ~%.2f ms  "
                "peak extra %6.2f MB\n",
                1e3 * t_module, 1e3 * std::max(0.0, t_module - t_lookup), m_module);
    std::printf("  tanh loop into a fresh array                                                   "
                "peak extra %6.2f MB\n",
                m_libm_fresh);
    return 0;
}
