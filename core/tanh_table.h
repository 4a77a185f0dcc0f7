// The tanh table: exact tanh values at equal steps over [-10, 10], read by
// clamped linear interpolation.
//
//   module table  (squash_interp):  201 entries, step 0.1,  scale 10,  top 200
//   trainer table (my_tanh):       2001 entries, step 0.01, scale 100, top 2000
#ifndef NANOMEX_TANH_TABLE_H
#define NANOMEX_TANH_TABLE_H

#include "cpu.h"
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

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#  include <immintrin.h>
#  define NANOMEX_TANH_SIMD 1
#endif

namespace tanh_table_detail {

#if defined(NANOMEX_TANH_SIMD)

// The module-table lookup, a vector of elements at a time. Two things make it
// fast without changing a bit of any result:
//  - the position is clamped to the top index before i is taken, and i to
//    top - 1 afterwards, so T[i] and T[i + 1] are always two neighbouring
//    entries and one unaligned 16-byte load fetches both (no gathers). At the
//    top (a = 200) this gives i = 199, k = 200, d = 0 and 1*T[200] + 0*T[199],
//    which is T[200] exactly, as the rule's 1*T[200] + 0*T[200] is;
//  - min/max have exactly the rule's comparisons: min(a, t) is a < t ? a : t
//    (NaN goes to t) and max(a, 0) is a > 0 ? a : 0.
// NaN inputs are passed through at the end.

NANOMEX_AVX2 inline void lookup_array_avx2(const double* x, double* y,
                                                              std::ptrdiff_t n, const double* T)
{
    const __m256d ten = _mm256_set1_pd(10.0);
    const __m256d scale = _mm256_set1_pd(tanh_table::module_scale);
    const __m256d top = _mm256_set1_pd(tanh_table::module_top);
    const __m256d below_top = _mm256_set1_pd(tanh_table::module_top - 1);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    std::ptrdiff_t e = 0;
    alignas(16) int idx[4];
    for (; e + 4 <= n; e += 4) {
        const __m256d v = _mm256_loadu_pd(x + e);
        __m256d a = _mm256_mul_pd(_mm256_add_pd(v, ten), scale);
        a = _mm256_max_pd(_mm256_min_pd(a, top), zero);
        const __m128i i = _mm256_cvttpd_epi32(_mm256_min_pd(a, below_top));
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), i);
        const __m256d d = _mm256_sub_pd(_mm256_add_pd(_mm256_cvtepi32_pd(i), one), a);
        const __m256d p02 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(T + idx[0])), _mm_loadu_pd(T + idx[2]), 1);
        const __m256d p13 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(T + idx[1])), _mm_loadu_pd(T + idx[3]), 1);
        const __m256d ti = _mm256_unpacklo_pd(p02, p13);
        const __m256d tk = _mm256_unpackhi_pd(p02, p13);
        const __m256d r = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, d), tk),
                                        _mm256_mul_pd(d, ti));
        const __m256d isnan = _mm256_cmp_pd(v, v, _CMP_UNORD_Q);
        _mm256_storeu_pd(y + e, _mm256_blendv_pd(r, v, isnan));
    }
    for (; e < n; ++e)
        y[e] = tanh_lookup(x[e], T, tanh_table::module_scale, tanh_table::module_top);
}

inline void lookup_array_sse2(const double* x, double* y, std::ptrdiff_t n, const double* T)
{
    const __m128d ten = _mm_set1_pd(10.0);
    const __m128d scale = _mm_set1_pd(tanh_table::module_scale);
    const __m128d top = _mm_set1_pd(tanh_table::module_top);
    const __m128d below_top = _mm_set1_pd(tanh_table::module_top - 1);
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    std::ptrdiff_t e = 0;
    for (; e + 2 <= n; e += 2) {
        const __m128d v = _mm_loadu_pd(x + e);
        __m128d a = _mm_mul_pd(_mm_add_pd(v, ten), scale);
        a = _mm_max_pd(_mm_min_pd(a, top), zero);
        const __m128i i = _mm_cvttpd_epi32(_mm_min_pd(a, below_top));
        const int i0 = _mm_cvtsi128_si32(i);
        const int i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
        const __m128d d = _mm_sub_pd(_mm_add_pd(_mm_cvtepi32_pd(i), one), a);
        const __m128d p0 = _mm_loadu_pd(T + i0);
        const __m128d p1 = _mm_loadu_pd(T + i1);
        const __m128d ti = _mm_unpacklo_pd(p0, p1);
        const __m128d tk = _mm_unpackhi_pd(p0, p1);
        const __m128d r = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, d), tk), _mm_mul_pd(d, ti));
        const __m128d isnan = _mm_cmpunord_pd(v, v);
        _mm_storeu_pd(y + e, _mm_or_pd(_mm_and_pd(isnan, v), _mm_andnot_pd(isnan, r)));
    }
    for (; e < n; ++e)
        y[e] = tanh_lookup(x[e], T, tanh_table::module_scale, tanh_table::module_top);
}

#endif

} // namespace tanh_table_detail

// y[e] = lookup of x[e] in the module table T, for e = 0 .. n-1.
inline void tanh_lookup_module_array(const double* x, double* y, std::ptrdiff_t n,
                                     const double* T)
{
#if defined(NANOMEX_TANH_SIMD)
    if (cpu_has_avx2())
        tanh_table_detail::lookup_array_avx2(x, y, n, T);
    else
        tanh_table_detail::lookup_array_sse2(x, y, n, T);
#else
    for (std::ptrdiff_t e = 0; e < n; ++e)
        y[e] = tanh_lookup(x[e], T, tanh_table::module_scale, tanh_table::module_top);
#endif
}

#endif
