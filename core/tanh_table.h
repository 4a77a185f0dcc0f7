// The tanh table: exact tanh values at equal steps over [-10, 10], read by
// clamped linear interpolation.
//
//   module table  (squash_interp):  201 entries, step 0.1,  scale 10,  top 200
//   trainer table (my_tanh):       2001 entries, step 0.01, scale 100, top 2000
#ifndef NANOMEX_TANH_TABLE_H
#define NANOMEX_TANH_TABLE_H

#include "simd.h"
#include "nanoMat.h"

#include <cmath>
#include <cstddef>

namespace tanh_table {

constexpr int module_entries = 201;
constexpr double module_step = 0.1;
constexpr double module_scale = 10.0;
constexpr int module_top = 200;

constexpr int trainer_entries = 2001;
constexpr double trainer_step = 0.01;
constexpr double trainer_scale = 100.0;
constexpr int trainer_top = 2000;

} // namespace tanh_table

// Entry i = tanh(i*step - 10), for every row of the one-column table T.
template <bool C>
void fill_tanh_table(nanoMat<double, C>& T, double step)
{
    for (int i = 0; i < T.M; ++i) T(i) = std::tanh(static_cast<double>(i) * step - 10.0);
}

// Lookup of x in table T with scale c and top index t. NaN gives NaN; every
// other x gives the clamped interpolation (1 - d)*T[k] + d*T[i].
inline double tanh_lookup(double x, const double* T, double c, int t)
{
    if (x != x) return x;
    double a = (x + 10.0) * c;
    if (!(a < t))
        a = t;
    else if (!(a > 0))
        a = 0;
    const int i = static_cast<int>(a);
    int k = i + 1;
    if (k > t) k = t;
    const double d = k - a;
    return (1.0 - d) * T[k] + d * T[i];
}

// The lookup in the trainer table.
template <bool C>
inline double my_tanh(double x, nanoMat<double, C>* table)
{
    return tanh_lookup(x, table->data, tanh_table::trainer_scale, tanh_table::trainer_top);
}

// The module-table lookup, four elements at a time. Two things make it fast
// without changing a bit of any result:
//  - the position is clamped to the top index before i is taken, and i to
//    top - 1 afterwards, so T[i] and T[i + 1] are always two neighbouring
//    entries (no bound test per element). At the top (a = 200) this gives
//    i = 199, k = 200, d = 0 and 1*T[200] + 0*T[199], which is T[200]
//    exactly, as the rule's 1*T[200] + 0*T[200] is;
//  - the clamps are the rule's comparisons: a < t ? a : t (NaN goes to t)
//    and a > 0 ? a : 0.
// NaN inputs are passed through at the end.
__attribute__((always_inline)) inline void tanh_lookup_module_kernel(const double* x, double* y,
                                                                     std::ptrdiff_t n,
                                                                     const double* T)
{
    using simd::v4d;
    const v4d ten = NANOMEX_SPLAT4(10.0);
    const v4d scale = NANOMEX_SPLAT4(tanh_table::module_scale);
    const v4d top = NANOMEX_SPLAT4(static_cast<double>(tanh_table::module_top));
    const v4d below_top = NANOMEX_SPLAT4(static_cast<double>(tanh_table::module_top - 1));
    const v4d zero = NANOMEX_SPLAT4(0.0);
    const v4d one = NANOMEX_SPLAT4(1.0);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= n; e += 4) {
        const v4d v = NANOMEX_LOAD4(x + e);
        v4d a = (v + ten) * scale;
        a = a < top ? a : top;
        a = a > zero ? a : zero;
        const simd::v4i i = __builtin_convertvector(a < below_top ? a : below_top, simd::v4i);
        const v4d d = (__builtin_convertvector(i, v4d) + one) - a;
        const v4d ti = {T[i[0]], T[i[1]], T[i[2]], T[i[3]]};
        const v4d tk = {T[i[0] + 1], T[i[1] + 1], T[i[2] + 1], T[i[3] + 1]};
        const v4d r = (one - d) * tk + d * ti;
        NANOMEX_STORE4(y + e, v == v ? r : v);
    }
    for (; e < n; ++e)
        y[e] = tanh_lookup(x[e], T, tanh_table::module_scale, tanh_table::module_top);
}

// y[e] = lookup of x[e] in the module table T, for e = 0 .. n-1.
NANOMEX_DISPATCH(tanh_lookup_module_array, tanh_lookup_module_kernel,
                 (const double* x, double* y, std::ptrdiff_t n, const double* T), (x, y, n, T))

#endif
