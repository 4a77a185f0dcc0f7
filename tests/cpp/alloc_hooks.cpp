#include "alloc_hooks.h"

#include <cstdlib>
#include <new>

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

static void* allocate(std::size_t n)
{
    if (countdown > 0 && --countdown == 0) {
        fired = true;
        throw std::bad_alloc();
    }
    if (most != 0 && n > most) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

} // namespace alloc_hooks

__attribute__((noinline)) void* operator new(std::size_t n) { return alloc_hooks::allocate(n); }
__attribute__((noinline)) void* operator new[](std::size_t n)
{
    void* p = alloc_hooks::allocate(n);
    ++alloc_hooks::array_news;
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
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
