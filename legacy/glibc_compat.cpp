// Linked into every 32-bit Linux module file, so that the C++ runtime linked
// in with it asks nothing of the C library that glibc 2.3.4 lacks:
//   - _dl_find_object (GLIBC_2.35), by which the unwinder finds the unwind
//     tables of a frame: the same answer from dl_iterate_phdr (GLIBC_2.2.4),
//     which is what the unwinder used before glibc had _dl_find_object;
//   - pthread_once and __pthread_key_create, whose current versions are
//     GLIBC_2.34 (when libpthread moved into libc): their first versions
//     (GLIBC_2.0), from libpthread or from libc, whichever the process has.
//     The runtime references them weakly to tell whether threads are in use;
//     without a thread library in the process a call can only be made on the
//     one thread, and is answered as such.
// Everything here stays inside the module file (its version script exports
// mexFunction and mexVersion only).
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

struct Search {
    std::uintptr_t pc;
    dl_find_object* out;
    bool found;
};

int visit(dl_phdr_info* info, size_t, void* data)
{
    Search* s = static_cast<Search*>(data);
    std::uintptr_t lo = UINTPTR_MAX, hi = 0;
    bool inside = false;
    const ElfW(Phdr)* eh = nullptr;
    const ElfW(Phdr)* dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* p = &info->dlpi_phdr[i];
        if (p->p_type == PT_LOAD) {
            const std::uintptr_t start = info->dlpi_addr + p->p_vaddr, end = start + p->p_memsz;
            if (s->pc >= start && s->pc < end) inside = true;
            if (start < lo) lo = start;
            if (end > hi) hi = end;
        } else if (p->p_type == PT_GNU_EH_FRAME) {
            eh = p;
        } else if (p->p_type == PT_DYNAMIC) {
            dynamic = p;
        }
    }
    if (!inside) return 0;
    std::memset(s->out, 0, sizeof *s->out);
    s->out->dlfo_map_start = reinterpret_cast<void*>(lo);
    s->out->dlfo_map_end = reinterpret_cast<void*>(hi);
    if (eh) s->out->dlfo_eh_frame = reinterpret_cast<void*>(info->dlpi_addr + eh->p_vaddr);
#if DLFO_STRUCT_HAS_EH_DBASE
    // The data base of i386 unwind tables is the object's GOT; the dynamic
    // loader has relocated the dynamic section in place.
    if (dynamic) {
        const ElfW(Dyn)* d = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + dynamic->p_vaddr);
        for (; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_PLTGOT) {
                s->out->dlfo_eh_dbase = reinterpret_cast<void*>(d->d_un.d_ptr);
                break;
            }
    }
#else
    (void)dynamic;
#endif
    s->found = true;
    return 1;
}

} // namespace

extern "C" {

int _dl_find_object(void* pc, dl_find_object* result) noexcept
{
    Search s{reinterpret_cast<std::uintptr_t>(pc), result, false};
    dl_iterate_phdr(visit, &s);
    return s.found ? 0 : -1;
}

// The first versions, referenced weakly: absent when the process has no
// thread library.
int nanomex_pthread_once_2_0(pthread_once_t*, void (*)(void)) __attribute__((weak));
int nanomex_pthread_key_create_2_0(pthread_key_t*, void (*)(void*)) __attribute__((weak));
__asm__(".symver nanomex_pthread_once_2_0,pthread_once@GLIBC_2.0");
__asm__(".symver nanomex_pthread_key_create_2_0,__pthread_key_create@GLIBC_2.0");

int pthread_once(pthread_once_t* once, void (*init)(void))
{
    if (nanomex_pthread_once_2_0) return nanomex_pthread_once_2_0(once, init);
    // one thread: a flag will do
    if (*once == PTHREAD_ONCE_INIT) {
        *once = PTHREAD_ONCE_INIT + 1;
        init();
    }
    return 0;
}

int __pthread_key_create(pthread_key_t* key, void (*destroy)(void*)) noexcept
{
    if (nanomex_pthread_key_create_2_0) return nanomex_pthread_key_create_2_0(key, destroy);
    return EAGAIN;
}

} // extern "C"
