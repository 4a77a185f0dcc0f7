// libFuzzer driver for one module, compiled into this program together with
// the stand-in host. Every input is decoded into a call (call_codec.h); the
// call must either succeed or raise a nanomex: error, and a failed call must
// leave every argument bit for bit as it was. After a success, arguments may
// have changed only where the module documents that it writes (contracts.h).
// Host arrays must not leak. Anything else aborts, which libFuzzer reports.
#include "call_codec.h"
#include "contracts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#ifndef FUZZ_MODULE_NAME
#  error "FUZZ_MODULE_NAME must name the module under test"
#endif

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The fuzz host's memory: a request of more than 64 MiB (the module's own, or
// a result array the host is asked for) fails as it would on a host without
// that much memory, which the module must report as nanomex:outOfMemory. (Inputs describe
// arrays of up to 2^32 rows or columns when they are empty, and the results
// and temporaries that follow from them can be far larger than any machine.)
namespace {
constexpr std::size_t kMemory = std::size_t(64) << 20;
void* allocate(std::size_t n)
{
    if (n > kMemory) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return n > kMemory ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return n > kMemory ? nullptr : std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Host array creation (calloc) beyond what the machine has returns NULL
// instead of ending the run, as on a real host.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

[[noreturn]] void finding(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "FINDING in %s: %s %s\n", FUZZ_MODULE_NAME, what, detail);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nh_limit_array_bytes(kMemory);   // the same memory for the host's arrays
    fuzzcall::Reader in(data, size);
    const int nlhs = in.byte() % 5;
    const int nrhs = in.byte() % 10;
    const long alive = nh_arrays_alive();

    std::vector<mxArray*> args;
    std::vector<bool> owned;   // false: an earlier argument passed again
    for (int i = 0; i < nrhs; ++i) {
        const int again = fuzzcall::decode_shared(in, i);
        mxArray* a = again >= 0 ? args[static_cast<size_t>(again)] : fuzzcall::decode_array(in);
        if (!a) finding("the host could not make an argument");
        args.push_back(a);
        owned.push_back(again < 0);
    }
    auto destroy_args = [&] {
        for (size_t i = 0; i < args.size(); ++i)
            if (owned[i]) mxDestroyArray(args[i]);
    };
    if (contracts::too_much_work(FUZZ_MODULE_NAME, args, kMemory)) {
        destroy_args();
        return 0;
    }
    std::vector<contracts::Copy> before;
    for (mxArray* a : args) before.push_back(contracts::copy_of(a));

    std::vector<mxArray*> plhs(static_cast<size_t>(nlhs > 0 ? nlhs : 1), nullptr);
    nh_console_clear();
    const int failed = nh_call(mexFunction, nlhs, plhs.data(), nrhs,
                               const_cast<const mxArray**>(args.data()));
    if (failed) {
        if (std::strncmp(nh_last_error_id(), "nanomex:", 8) != 0)
            finding("error without a nanomex: identifier:", nh_last_error_id());
        for (int i = 0; i < nrhs; ++i)
            if (!contracts::same(before[i], args[i])) finding("a failed call changed an argument");
    } else {
        const char* why = contracts::check_success(FUZZ_MODULE_NAME, before, args, nlhs, plhs);
        if (why) finding("after a successful call:", why);
    }
    for (mxArray* a : plhs) mxDestroyArray(a);
    destroy_args();
    if (nh_arrays_alive() != alive) finding("host arrays leaked");
    return 0;
}
