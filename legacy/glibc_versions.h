/* Included ahead of every source of a 32-bit Linux module file: the C
 * library functions whose current symbol versions are newer than the
 * hosts of that set have (glibc 2.3.4) are bound to their first version,
 * which every glibc since 2.0 still offers. Same results: the later
 * versions changed only how errors are reported (errno and SVID matherr
 * handling for exp, log and pow at GLIBC_2.29). */
#ifndef NANOMEX_GLIBC_VERSIONS_H
#define NANOMEX_GLIBC_VERSIONS_H
#if defined(__i386__) && defined(__linux__)
__asm__(".symver exp,exp@GLIBC_2.0");
__asm__(".symver log,log@GLIBC_2.0");
__asm__(".symver pow,pow@GLIBC_2.0");
#endif
#endif
