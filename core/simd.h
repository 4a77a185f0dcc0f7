// Four-double vectors and the run-time choice between the baseline and the
// AVX2 code paths, for every module with a hot loop.
//
// A kernel is written once, as an always_inline function over simd::v4d (GCC
// vector extensions, which the baseline build lowers to SSE2 or scalar code
// and the AVX2 build to 256-bit instructions). NANOMEX_DISPATCH compiles it
// twice, once for the baseline and once for AVX2 (never FMA: with
// -ffp-contract=off every path performs the same roundings and gives the same
// bits), and defines the entry that picks the AVX2 copy when the processor
// has AVX2 and the operating system saves the 256-bit registers. Dispatch is
// a plain test of that answer (read from the processor once per process),
// not an ifunc resolver, which the Windows builds cannot use.
//
// Building with NANOMEX_NO_AVX2 defined (CMake: -DNANOMEX_AVX2_PATHS=OFF)
// leaves the AVX2 copies out, so that the baseline paths, which older hosts
// run, can be tested on a machine with AVX2.
//
// Building with NANOMEX_TEST_HOOKS defined (the stand-in host's modules,
// which only the tests and benchmarks load; never a shipping build) lets a
// test stand in for the processor: when the environment variable
// NANOMEX_TEST_CPUID holds "max_leaf leaf1_ecx leaf7_ebx xcr0" (numbers as
// strtoull reads them with base 0, so 0x... for hexadecimal), that answer is
// used instead of the processor's, and every decision is printed with
// mexPrintf as "nanomex dispatch: avx2" or "nanomex dispatch: baseline".
#ifndef NANOMEX_SIMD_H
#define NANOMEX_SIMD_H

#include "nanoMat.h"   // nanomex_max_extent

#include <atomic>
#include <cstddef>
#include <new>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(NANOMEX_NO_AVX2)
#  define NANOMEX_AVX2 __attribute__((target("avx2")))
#  define NANOMEX_HAVE_AVX2_PATH 1
#else
#  define NANOMEX_AVX2
#  define NANOMEX_HAVE_AVX2_PATH 0
#endif

#if defined(__x86_64__) || defined(__i386__)
#  include <cpuid.h>
#endif

// The test hook's variable; its name is in no shipping module file.
#define NANOMEX_TEST_CPUID_VARIABLE "NANOMEX_TEST_CPUID"
#if defined(NANOMEX_TEST_HOOKS)
#  include <cstdlib>
#  include "mex.h"
#endif

namespace simd {

// What the processor and the operating system tell about the wide registers.
struct cpu_answer {
    unsigned max_leaf;          // CPUID leaf 0, EAX: the highest basic leaf
    unsigned leaf1_ecx;         // CPUID leaf 1, ECX: AVX (bit 28), OSXSAVE (bit 27)
    unsigned leaf7_ebx;         // CPUID leaf 7 subleaf 0, EBX: AVX2 (bit 5)
    unsigned long long xcr0;    // XGETBV(0) where OSXSAVE is set, else 0: the
                                // register states the system saves, XMM (bit 1), YMM (bit 2)
};

// Whether AVX2 code may run: leaf 7 exists and has AVX2, leaf 1 has AVX, and
// the operating system has turned XSAVE on (OSXSAVE) and saves both the XMM
// and the YMM state (otherwise the upper halves of the registers are lost
// at a context switch, or the instructions fault). A processor with AVX but
// not AVX2 (Sandy Bridge, Ivy Bridge) takes the baseline.
inline bool avx2_usable(const cpu_answer& a)
{
    const unsigned avx = 1u << 28, osxsave = 1u << 27, avx2 = 1u << 5;
    const unsigned long long xmm_ymm = 0x6;
    return a.max_leaf >= 7 && (a.leaf7_ebx & avx2) != 0 && (a.leaf1_ecx & avx) != 0 &&
           (a.leaf1_ecx & osxsave) != 0 && (a.xcr0 & xmm_ymm) == xmm_ymm;
}

// This processor's answer, read afresh (all zero off x86). XGETBV is
// executed only where OSXSAVE says the system enabled it: elsewhere it faults.
inline cpu_answer processor_query()
{
    cpu_answer a = {0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    a.max_leaf = __get_cpuid_max(0, nullptr);   // 0 also where there is no CPUID (old i386)
    if (a.max_leaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        a.leaf1_ecx = ecx;
    }
    if (a.max_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        a.leaf7_ebx = ebx;
    }
    if (a.leaf1_ecx & (1u << 27)) {
        unsigned lo = 0, hi = 0;
        __asm__ __volatile__(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));   // xgetbv
        a.xcr0 = (static_cast<unsigned long long>(hi) << 32) | lo;
    }
#endif
    return a;
}

#if defined(NANOMEX_TEST_HOOKS)
// The test hook's answer: the four numbers of NANOMEX_TEST_CPUID.
inline cpu_answer faked_answer(const char* text)
{
    cpu_answer a = {0, 0, 0, 0};
    char* end = nullptr;
    a.max_leaf = static_cast<unsigned>(std::strtoull(text, &end, 0));
    a.leaf1_ecx = static_cast<unsigned>(std::strtoull(end, &end, 0));
    a.leaf7_ebx = static_cast<unsigned>(std::strtoull(end, &end, 0));
    a.xcr0 = std::strtoull(end, &end, 0);
    return a;
}
#endif

// Whether this processor and system run AVX2 code, read once per process
// and kept: on a virtual machine every CPUID traps to the hypervisor (about
// 6 us each on the development machine, three per answer), which a module
// that dispatches per block of work would pay thousands of times in one
// call, and the answer cannot change while the process runs. It is a fact
// of the machine, as the compiler runtime's own processor model is; nothing
// of any call is kept. A constant-initialised atomic rather than a static
// initialised on first use, whose guard would tie the modules to the C
// library's threading symbols; two threads that both find it unknown store
// the same answer.
inline bool processor_runs_avx2()
{
    static std::atomic<int> known(-1);   // -1: not read yet
    int v = known.load(std::memory_order_relaxed);
    if (v < 0) {
        v = avx2_usable(processor_query()) ? 1 : 0;
        known.store(v, std::memory_order_relaxed);
    }
    return v == 1;
}

} // namespace simd

// The one dispatch decision: whether the AVX2 copies are built and this
// processor and system run them.
inline bool cpu_has_avx2()
{
#if defined(NANOMEX_TEST_HOOKS)
    // Where the hook is set, its answer stands in for the processor's and
    // every decision is noted.
    if (const char* fake = std::getenv(NANOMEX_TEST_CPUID_VARIABLE)) {
        const bool use = NANOMEX_HAVE_AVX2_PATH && simd::avx2_usable(simd::faked_answer(fake));
        mexPrintf("nanomex dispatch: %s\n", use ? "avx2" : "baseline");
        return use;
    }
#endif
#if NANOMEX_HAVE_AVX2_PATH
    return simd::processor_runs_avx2();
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
// (The decision is false here; it is still asked, so that a test build
// notes it as every other does.)
#  define NANOMEX_DISPATCH(name, kernel, params, args)                        \
      __attribute__((noinline)) inline void name##_base params { kernel args; } \
      inline void name params                                                 \
      {                                                                       \
          cpu_has_avx2();                                                     \
          name##_base args;                                                   \
      }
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

// The 4 x 4 block whose rows are the vectors a, b, c and d, transposed in
// place: afterwards a holds element 0 of each of the four rows, in row order,
// b element 1, c element 2 and d element 3. Only moves, no arithmetic, so
// it changes no bits; the AVX2 copies compile it to two unpacks and a lane
// permute per output pair, the baseline to moves of 128-bit halves.
#if defined(__clang__)
#  define NANOMEX_SHUFFLE4(a, b, i, j, k, l) __builtin_shufflevector((a), (b), i, j, k, l)
#else
#  define NANOMEX_SHUFFLE4(a, b, i, j, k, l) __builtin_shuffle((a), (b), ::simd::v4l{i, j, k, l})
#endif
namespace simd {
__attribute__((always_inline)) inline void transpose4(v4d& a, v4d& b, v4d& c, v4d& d)
{
    const v4d ab_even = NANOMEX_SHUFFLE4(a, b, 0, 4, 2, 6);   // a0 b0 a2 b2
    const v4d ab_odd = NANOMEX_SHUFFLE4(a, b, 1, 5, 3, 7);    // a1 b1 a3 b3
    const v4d cd_even = NANOMEX_SHUFFLE4(c, d, 0, 4, 2, 6);
    const v4d cd_odd = NANOMEX_SHUFFLE4(c, d, 1, 5, 3, 7);
    a = NANOMEX_SHUFFLE4(ab_even, cd_even, 0, 1, 4, 5);       // a0 b0 c0 d0
    b = NANOMEX_SHUFFLE4(ab_odd, cd_odd, 0, 1, 4, 5);         // a1 b1 c1 d1
    c = NANOMEX_SHUFFLE4(ab_even, cd_even, 2, 3, 6, 7);       // a2 b2 c2 d2
    d = NANOMEX_SHUFFLE4(ab_odd, cd_odd, 2, 3, 6, 7);         // a3 b3 c3 d3
}
} // namespace simd

// ---- buffer sizes ----------------------------------------------------------

// n rounded up to a multiple of 4, for buffers padded to whole vectors. A
// count that no longer fits the 32-bit extents of nanoMat cannot be
// allocated, and is reported as such.
inline int padded_to_4(long long n)
{
    const long long p = (n + 3) / 4 * 4;
    if (p > nanomex_max_extent) throw std::bad_alloc();
    return static_cast<int>(p);
}

#endif
