// Four-double vectors and the run-time choice between the baseline and the
// AVX2 code paths, for every module with a hot loop.
//
// A kernel is written once, as an always_inline function over simd::v4d (GCC
// vector extensions, which the baseline build lowers to SSE2 or scalar code
// and the AVX2 build to 256-bit instructions). NANOMEX_DISPATCH compiles it
// twice, once for the baseline and once for AVX2 (never FMA: with
// -ffp-contract=off every path performs the same roundings and gives the same
// bits), and defines the entry that picks the AVX2 copy when the processor
// has AVX2. Dispatch is a plain test, not an ifunc resolver, which the
// Windows builds cannot use.
//
// Building with NANOMEX_NO_AVX2 defined (CMake: -DNANOMEX_AVX2_PATHS=OFF)
// leaves the AVX2 copies out, so that the baseline paths, which older hosts
// run, can be tested on a machine with AVX2.
#ifndef NANOMEX_SIMD_H
#define NANOMEX_SIMD_H

#include <cstddef>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(NANOMEX_NO_AVX2)
#  define NANOMEX_AVX2 __attribute__((target("avx2")))
#  define NANOMEX_HAVE_AVX2_PATH 1
#else
#  define NANOMEX_AVX2
#  define NANOMEX_HAVE_AVX2_PATH 0
#endif

// Whether the AVX2 copies are built and the processor runs them.
inline bool cpu_has_avx2()
{
#if NANOMEX_HAVE_AVX2_PATH
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// NANOMEX_DISPATCH(name, kernel, (parameters), (arguments)) defines
// name(parameters), which runs kernel(arguments) on the best path, and
// name_base(parameters), the baseline copy (for tests that compare paths).
// With AVX2 copies built it also defines name_avx2(parameters).
#if NANOMEX_HAVE_AVX2_PATH
#  define NANOMEX_DISPATCH(name, kernel, params, args)                        \
      __attribute__((noinline)) inline void name##_base params { kernel args; } \
      NANOMEX_AVX2 __attribute__((noinline)) inline void name##_avx2 params { kernel args; } \
      inline void name params                                                 \
      {                                                                       \
          if (cpu_has_avx2())                                                 \
              name##_avx2 args;                                               \
          else                                                                \
              name##_base args;                                               \
      }
#else
#  define NANOMEX_DISPATCH(name, kernel, params, args)                        \
      __attribute__((noinline)) inline void name##_base params { kernel args; } \
      inline void name params { name##_base args; }
#endif

namespace simd {

typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));   // lane masks of v4d comparisons
typedef int v4i __attribute__((vector_size(16)));

} // namespace simd

// Four doubles at p, loaded or stored as a vector whatever p's alignment.
// (Macros rather than functions, so that no function takes or returns a
// vector in the baseline code; a copy through memcpy rather than a cast to an
// under-aligned vector type, which not every compiler honours.)
#define NANOMEX_LOAD4(p) \
    __extension__({ ::simd::v4d v4_; __builtin_memcpy(&v4_, (p), sizeof v4_); v4_; })
#define NANOMEX_STORE4(p, v) \
    do { const ::simd::v4d s4_ = (v); __builtin_memcpy((p), &s4_, sizeof s4_); } while (0)
#define NANOMEX_SPLAT4(x) {(x), (x), (x), (x)}

// Scratch read by the vector loops starts on a 64-byte boundary (a cache
// line), so that no vector of it straddles two lines: a buffer of n doubles
// is allocated with simd::slack more and used from simd::aligned(data).
namespace simd {
const int slack = 8;
inline double* aligned(double* p)
{
    const std::size_t a = reinterpret_cast<std::size_t>(p) % 64;
    return a == 0 ? p : p + (64 - a) / sizeof(double);
}
} // namespace simd

// The first n (0..4) doubles at p as a vector, the other lanes 0.0; and the
// first n lanes of v stored at p, nothing beyond.
#define NANOMEX_LOADN(p, n)                                                   \
    __extension__({                                                           \
        double t4_[4] = {0.0, 0.0, 0.0, 0.0};                                 \
        const double* p4_ = (p);                                              \
        const int n4_ = (n);                                                  \
        for (int e4_ = 0; e4_ < n4_; ++e4_) t4_[e4_] = p4_[e4_];              \
        NANOMEX_LOAD4(t4_);                                                   \
    })
#define NANOMEX_STOREN(p, n, v)                                               \
    do {                                                                      \
        double t4_[4];                                                        \
        NANOMEX_STORE4(t4_, (v));                                             \
        double* p4_ = (p);                                                    \
        const int n4_ = (n);                                                  \
        for (int e4_ = 0; e4_ < n4_; ++e4_) p4_[e4_] = t4_[e4_];              \
    } while (0)

#endif
