// Run-time choice of code paths. A hot loop is written once as an
// always_inline function; a wrapper marked NANOMEX_AVX2 compiles it again for
// AVX2 (no FMA: with -ffp-contract=off every path gives the same bits), and
// the caller picks the wrapper when cpu_has_avx2(). Dispatch is by a plain
// test rather than ifunc resolvers, which the Windows builds cannot use.
#ifndef NANOMEX_CPU_H
#define NANOMEX_CPU_H

#if defined(__x86_64__) || defined(__i386__)
#  define NANOMEX_AVX2 __attribute__((target("avx2")))
#  define NANOMEX_HAVE_AVX2_PATH 1
#else
#  define NANOMEX_AVX2
#  define NANOMEX_HAVE_AVX2_PATH 0
#endif

// Whether the processor runs AVX2 code.
inline bool cpu_has_avx2()
{
#if NANOMEX_HAVE_AVX2_PATH
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

#endif
