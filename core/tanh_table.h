// The tanh table: exact tanh values at equal steps over [-10, 10], read by
// clamped linear interpolation.
//
//   module table  (squash_interp):  201 entries, step 0.1,  scale 10,  top 200
//   trainer table (my_tanh):       2001 entries, step 0.01, scale 100, top 2000
#ifndef NANOMEX_TANH_TABLE_H
#define NANOMEX_TANH_TABLE_H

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

namespace tanh_table_detail {

// The module-table lookup over an array, written without branches so that it
// vectorises (the table reads become gathers); every element gets exactly the
// operations of tanh_lookup.
__attribute__((always_inline)) inline void lookup_array(const double* x, double* y,
                                                        std::ptrdiff_t n, const double* T)
{
    const double c = tanh_table::module_scale;
    const double t = tanh_table::module_top;
    for (std::ptrdiff_t e = 0; e < n; ++e) {
        const double v = x[e];
        double a = (v + 10.0) * c;
        a = a < t ? a : t;          // NaN goes to the top as well: its index stays in range
        a = a > 0.0 ? a : 0.0;
        const int i = static_cast<int>(a);
        const int k = i + 1 > tanh_table::module_top ? tanh_table::module_top : i + 1;
        const double d = static_cast<double>(k) - a;
        const double r = (1.0 - d) * T[k] + d * T[i];
        y[e] = v != v ? v : r;
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline void lookup_array_avx2(const double* x, double* y,
                                                              std::ptrdiff_t n, const double* T)
{
    lookup_array(x, y, n, T);
}
#endif

} // namespace tanh_table_detail

// y[e] = lookup of x[e] in the module table T, for e = 0 .. n-1.
inline void tanh_lookup_module_array(const double* x, double* y, std::ptrdiff_t n,
                                     const double* T)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        tanh_table_detail::lookup_array_avx2(x, y, n, T);
        return;
    }
#endif
    tanh_table_detail::lookup_array(x, y, n, T);
}

#endif
