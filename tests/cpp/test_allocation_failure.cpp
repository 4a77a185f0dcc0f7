// Every allocation a call makes, failed one at a time, for every call of the
// registry (tests/calls.def): the host's array creation and the module's own
// operator new. Each failure must end the call
// with nanomex:outOfMemory, free everything made so far (LeakSanitizer and
// valgrind check the frees; the host's live-array count is checked here) and
// leave every argument as it was: all modules allocate before they write.
#include "alloc_hooks.h"
#include "harness.h"
#include "registry_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using nt::fresh;

enum class Where { host, module };

// Fails allocation n = 1, 2, ... of one kind until a call gets through;
// returns how many failures the call went through.
int walk(const calls::Call& c, Where where)
{
    nt::Module m(c.module);
    // Once unarmed first: what the host sets up for good on a first call (the
    // console's storage, say) is not the call's to fail, and must not depend
    // on which test ran before.
    {
        std::vector<nt::Array> args = fresh(c);
        std::vector<const mxArray*> prhs(args.begin(), args.end());
        EXPECT_TRUE(m.callv(c.nlhs, prhs).ok) << c.module << " " << c.args;
    }
    int failures = 0;
    for (long n = 1; n < 1000; ++n) {
        std::vector<nt::Array> args = fresh(c);
        std::vector<nt::Array> before;
        std::vector<const mxArray*> prhs;
        for (const nt::Array& a : args) {
            before.push_back(a.clone());
            prhs.push_back(a.get());
        }
        const long alive = nh_arrays_alive();
        std::vector<mxArray*> plhs(static_cast<size_t>(c.nlhs > 0 ? c.nlhs : 1), nullptr);
        nh_console_clear();
        // armed only around the call itself: the harness allocates too
        if (where == Where::host) nh_fail_array_creation_at(n);
        else alloc_hooks::fail_at(n);
        const bool ok = nh_call(m.entry(), c.nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                prhs.data()) == 0;
        const bool fired = where == Where::module && alloc_hooks::failed();
        nh_fail_array_creation_at(0);
        alloc_hooks::fail_at(0);
        for (mxArray* a : plhs) mxDestroyArray(a);
        if (ok) {
            EXPECT_FALSE(fired) << c.module << ": failure " << n << " was swallowed";
            return failures;
        }
        const std::string id = nh_last_error_id();
        ++failures;
        EXPECT_EQ(id, "nanomex:outOfMemory") << c.module << " allocation " << n << ": "
                                             << nh_last_error_message();
        EXPECT_EQ(nh_arrays_alive(), alive) << c.module << " allocation " << n;
        for (size_t i = 0; i < args.size(); ++i)
            EXPECT_TRUE(args[i].sameAs(before[i])) << c.module << " allocation " << n
                                                   << ": argument " << i + 1 << " changed";
    }
    ADD_FAILURE() << c.module << ": still failing after 1000 allocations";
    return failures;
}

TEST(AllocationFailure, EveryHostArrayCreationOfEveryModule)
{
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        const int n = walk(c, Where::host);
        // every module that returns something creates at least one result
        if (c.nlhs > 0) {
            EXPECT_GE(n, 1) << c.module;
        }
    }
}

TEST(AllocationFailure, EveryOperatorNewOfEveryModule)
{
#if NANOMEX_MODULES_SHARE_RUNTIME
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        const int n = walk(c, Where::module);
        // every module makes at least its views' ownership cells
        EXPECT_GE(n, 1) << c.module;
        std::printf("  %-32s %d allocations failed in turn\n", c.module, n);
    }
#else
    // The module files of this build carry their own C++ runtime (linked
    // statically): their operator new is out of this program's reach, and an
    // exception of this program's runtime must not unwind through theirs.
    GTEST_SKIP() << "the modules' allocations cannot be reached in this build";
#endif
}

} // namespace
