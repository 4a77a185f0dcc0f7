// Every allocation a call makes, failed one at a time, for every call of the
// registry (tests/calls.h): the host's array creation and the module's own
// operator new. Each failure must end the call
// with nanomex:outOfMemory, free everything made so far (LeakSanitizer and
// valgrind check the frees; the host's live-array count is checked here) and
// leave every argument as it was: all modules allocate before they write.
#include "alloc_hooks.h"
#include "failure_walk.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Where { host, module };

// Fails allocation n = 1, 2, ... of one kind until a call gets through;
// returns how many failures the call went through.
int walk(const calls::Call& c, Where where)
{
    if (where == Where::host)
        return nt::walk_failures(c, [](long n) { nh_fail_array_creation_at(n); }, nullptr,
                                 "nanomex:outOfMemory", "allocation", 1000);
    return nt::walk_failures(c, [](long n) { alloc_hooks::fail_at(n); }, alloc_hooks::failed,
                             "nanomex:outOfMemory", "allocation", 1000);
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
