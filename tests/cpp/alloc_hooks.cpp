/*
 * Replaces the global operator new and delete so that tests can make chosen allocations fail. Both
 * forms of new go through allocate, which tries the countdown, the size limit and the reserved
 * mapping in that order before it falls back to malloc. The size settings stay in force until they
 * are set back to 0, while the countdown disarms itself once it fires.
 */
#include "alloc_hooks.h"

#include <cstdlib>
#include <new>
#if defined(__linux__)
#  include <sys/mman.h>
#endif

namespace alloc_hooks {

long array_news = 0;
long array_deletes = 0;
static long countdown = 0;
static bool fired = false;
static std::size_t most = 0;   // 0: no limit

void fail_at(long n)
{
    countdown = n;
    fired = false;
}

bool failed() { return fired; }

void limit_bytes(std::size_t bytes) { most = bytes; }

static std::size_t reserving = 0;   // 0: off
static void* reserved = nullptr;
static std::size_t reserved_bytes = 0;

bool reserve_from(std::size_t bytes)
{
#if defined(__linux__)
    reserving = bytes;
    return true;
#else
    return bytes == 0;
#endif
}

static void* reserve(std::size_t n)
{
#if defined(__linux__)
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    reserved = p;
    reserved_bytes = n;
    return p;
#else
    (void)n;
    throw std::bad_alloc();
#endif
}

// Whether p was served by reserve (and is now given back).
static bool release(void* p)
{
#if defined(__linux__)
    // With nothing mapped, reserved is null too, so a null p must be turned away before the
    // comparison.
    if (p == nullptr || p != reserved) return false;
    munmap(p, reserved_bytes);
    reserved = nullptr;
    return true;
#else
    (void)p;
    return false;
#endif
}

static void* allocate(std::size_t n)
{
    // After fail_at(2) the first request takes countdown to 1 and passes, the second takes it to 0
    // and throws, and later ones pass.
    if (countdown > 0 && --countdown == 0) {
        fired = true;
        throw std::bad_alloc();
    }
    if (most != 0 && n > most) throw std::bad_alloc();
    if (reserving != 0 && n >= reserving && reserved == nullptr) return reserve(n);
    // malloc(0) may return null, which would look like a failure here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

} // namespace alloc_hooks

__attribute__((noinline)) void* operator new(std::size_t n) { return alloc_hooks::allocate(n); }
__attribute__((noinline)) void* operator new[](std::size_t n)
{
    void* p = alloc_hooks::allocate(n);
    // Reached only when allocate did not throw, so failed requests are not counted.
    ++alloc_hooks::array_news;
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    if (!alloc_hooks::release(p)) std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    if (!alloc_hooks::release(p)) std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept
{
    if (p) ++alloc_hooks::array_deletes;
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept
{
    if (p) ++alloc_hooks::array_deletes;
    std::free(p);
}
