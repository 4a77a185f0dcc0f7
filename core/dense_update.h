// The scaled vector updates of the network modules, y <- y - a*x and
// y <- a*x + y, written over simd::v4d so that one source serves the
// baseline and the AVX2 code paths (see simd.h). Each element takes one
// product and one sum, as the plain loop does, so every path gives the same
// bits (the build uses -ffp-contract=off).
#ifndef NANOMEX_DENSE_UPDATE_H
#define NANOMEX_DENSE_UPDATE_H

#include "simd.h"

#include <cstddef>

namespace dense {

using simd::v4d;

// y[e] <- y[e] - a*x[e] for e = 0 .. n-1 (the product a*x[e], then the difference).
__attribute__((always_inline)) inline void sub_scaled(double* y, double a, const double* x,
                                                      std::ptrdiff_t n)
{
    const v4d av = NANOMEX_SPLAT4(a);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= n; e += 4) NANOMEX_STORE4(y + e, NANOMEX_LOAD4(y + e) - av * NANOMEX_LOAD4(x + e));
    for (; e < n; ++e) y[e] = y[e] - a * x[e];
}

// y[e] <- a*x[e] + y[e] for e = 0 .. n-1.
__attribute__((always_inline)) inline void add_scaled(double* y, double a, const double* x,
                                                      std::ptrdiff_t n)
{
    const v4d av = NANOMEX_SPLAT4(a);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= n; e += 4) NANOMEX_STORE4(y + e, av * NANOMEX_LOAD4(x + e) + NANOMEX_LOAD4(y + e));
    for (; e < n; ++e) y[e] = a * x[e] + y[e];
}

} // namespace dense

#endif
