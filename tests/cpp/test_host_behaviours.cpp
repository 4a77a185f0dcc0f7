// What real hosts do that a module must survive, for every module:
//   - class queries whose bool result has undefined bits above the low byte;
//   - array creation that raises the host's out-of-memory error from inside
//     the mxCreate call instead of returning NULL, by a long jump (older
//     MATLAB releases) or by an exception of the host's own C++ runtime that
//     unwinds through the module (newer releases);
//   - errors of the module itself reported through a host that throws.
// Nothing may leak (the live-array count here; LeakSanitizer and valgrind
// check the module's own memory) and no argument may change.
#include "alloc_hooks.h"
#include "failure_walk.h"
#include "harness.h"
#include "registry_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nt::call;
using nt::expect_same;
using nt::Outcome;

// Switches a host behaviour on for one scope.
struct DirtyBools {
    DirtyBools() { nh_dirty_bool_results(1); }
    ~DirtyBools() { nh_dirty_bool_results(0); }
};
struct RaisingHost {
    explicit RaisingHost(bool throws)
    {
        nh_set_creation_raises(1);
        nh_set_error_unwinding(throws ? 1 : 0);
    }
    ~RaisingHost()
    {
        nh_fail_array_creation_at(0);
        nh_set_creation_raises(0);
        nh_set_error_unwinding(0);
    }
};

TEST(HostBehaviours, BoolResultsWithDirtyUpperBitsReadAsTheirBool)
{
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        const Outcome clean = call(c);
        ASSERT_TRUE(clean.result.ok) << c.module << ": " << clean.result.message;
        DirtyBools dirty;
        expect_same(clean, call(c), c.module);
    }
    // ... and a true one still refuses: a complex, a sparse and a double
    // argument where int32 is due.
    DirtyBools dirty;
    if (nt::available("squash_interp")) {
        nt::Module m("squash_interp");
        nt::Array z = nt::make(mxDOUBLE_CLASS, {2, 2}, mxCOMPLEX);
        nt::Array s = nt::sparse(2, 2);
        EXPECT_EQ(m.call(1, {z}).id, "nanomex:squash_interp:argClass");
        EXPECT_EQ(m.call(1, {s}).id, "nanomex:squash_interp:argClass");
    }
    if (nt::available("column_swap")) {
        nt::Array A = nt::dmat(2, 3), P = nt::drow({3, 1, 2});
        EXPECT_EQ(nt::Module("column_swap").call(0, {A, P}).id, "nanomex:column_swap:argClass");
    }
}

// Fails host array creation n = 1, 2, ... until the call gets through; each
// failure must end the call with the host's own error.
void walk_raising_creation(bool throws)
{
    RaisingHost host(throws);
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        const int failures = nt::walk_failures(c, [](long n) { nh_fail_array_creation_at(n); },
                                               nullptr, "nanohost:outOfMemory", "creation", 100);
        if (c.nlhs > 0) {
            EXPECT_GE(failures, 1) << c.module << " creates its results through the host";
        }
    }
}

TEST(HostBehaviours, CreationRaisingByLongJump) { walk_raising_creation(false); }

TEST(HostBehaviours, CreationRaisingByTheHostsOwnException)
{
#if defined(_WIN32) && !defined(_WIN64)
    // The stand-in host's exception would have to pass the module's frames
    // with the unwind tables of its own MinGW runtime (DWARF-2 tables,
    // registered per runtime copy), which cannot see the module's; a real
    // 32-bit Windows host throws through SEH, which passes such frames as a
    // long jump does.
    GTEST_SKIP() << "the stand-in host cannot throw through 32-bit MinGW frames";
#else
    walk_raising_creation(true);
#endif
}

// A module that fails inside its computation (a temporary too large for
// any memory) reports nanomex:outOfMemory itself; the host's own error after
// it must still arrive as the host's.
struct InternalFailure {
    const char* module;
    int nlhs;
    std::vector<nt::Array> (*args)();
};

template <class... A>
std::vector<nt::Array> list(A&&... a)
{
    std::vector<nt::Array> v;
    (v.push_back(std::move(a)), ...);
    return v;
}

std::vector<nt::Array> huge_product()
{
    // A (n x 0) * B (0 x n): an n x n product too large to allocate.
    const size_t n = sizeof(void*) == 8 ? 2147483647u : 40000u;
    return list(nt::make(mxDOUBLE_CLASS, {n, 0}), nt::make(mxDOUBLE_CLASS, {0, n}));
}

std::vector<nt::Array> huge_class_count()
{
    // One sample of no inputs and 2^31 - 1 classes: its padded scores have no
    // 32-bit extent. (Without samples nothing would be made at all.)
    return list(nt::dmat(0, 1), nt::dscalar(1), nt::make(mxDOUBLE_CLASS, {2147483647u, 0}),
                nt::dscalar(1));
}

// Every module's own errors through a raising host: an argument error, an
// allocation failure inside the computation (where a module of this build
// has one to offer), and the host's error from creation after it.
void module_errors(bool throws)
{
    RaisingHost host(throws);
    int internal = 0;
    for (const InternalFailure& f : {InternalFailure{"matmul_probe", 0, huge_product},
                                     InternalFailure{"logistic_objective", 1, huge_class_count}}) {
        if (!nt::available(f.module)) continue;
        std::vector<nt::Array> args = f.args();
        std::vector<const mxArray*> prhs;
        for (const nt::Array& a : args) prhs.push_back(a.get());
        const long alive = nh_arrays_alive();
        nt::Result r = nt::Module(f.module).callv(f.nlhs, prhs);
        EXPECT_EQ(r.id, "nanomex:outOfMemory") << f.module << ": " << r.message;
        EXPECT_EQ(nh_arrays_alive(), alive) << f.module;
        ++internal;
    }
    EXPECT_GE(internal, 1) << "no module of this build fails inside its computation here";
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        nt::Module m(c.module);
        const long alive = nh_arrays_alive();
        EXPECT_EQ(m.call(c.nlhs, {}).id, std::string("nanomex:") + c.module + ":nargin");
        if (c.nlhs > 0) {
            std::vector<nt::Array> args = nt::fresh(c);
            std::vector<const mxArray*> prhs;
            for (const nt::Array& a : args) prhs.push_back(a.get());
            nh_fail_array_creation_at(1);
            nt::Result r = m.callv(c.nlhs, prhs);
            nh_fail_array_creation_at(0);
            EXPECT_EQ(r.id, "nanohost:outOfMemory") << c.module << ": " << r.message;
        }
        EXPECT_EQ(nh_arrays_alive(), alive) << c.module;
        // and an ordinary call still works
        EXPECT_TRUE(call(c).result.ok) << c.module;
    }
}

// A process that cannot be granted more than `bytes` at once: neither the
// host's array creation nor the module's own operator new.
struct MemoryLimit {
    explicit MemoryLimit(size_t bytes)
    {
        nh_limit_array_bytes(bytes);
        alloc_hooks::limit_bytes(bytes);
    }
    ~MemoryLimit()
    {
        nh_limit_array_bytes(0);
        alloc_hooks::limit_bytes(0);
    }
};

// Calls with a result of large_result bytes, larger than anything else the
// call asks for before creating it, and arguments already made.
constexpr size_t large_result = size_t(1) << 20;
constexpr size_t large_elements = large_result / sizeof(double);

struct LargeResult {
    const char* module;
    int nlhs;
    std::vector<nt::Array> (*args)();
};

std::vector<nt::Array> tree_of_one_leaf()
{
    // samples of no rows: the 1 x N leaves are all the call's memory
    return list(nt::dscalar(0), nt::dscalar(0), nt::drow({1, 1}),
                nt::make(mxDOUBLE_CLASS, {0, large_elements}), nt::dmat(0, 0), nt::dmat(0, 0));
}
std::vector<nt::Array> squash_input()
{
    return list(nt::make(mxDOUBLE_CLASS, {large_elements, 1}));
}
std::vector<nt::Array> logistic_no_samples()
{
    // dW has the 2 x D extents of W
    const size_t D = large_elements / 2;
    return list(nt::dmat(D, 0), nt::dmat(1, 0), nt::make(mxDOUBLE_CLASS, {2, D}), nt::dmat(1, 0));
}
std::vector<nt::Array> network_no_samples()
{
    // dW1 has the 2 x D extents of W1
    const size_t D = large_elements / 2;
    return list(nt::dmat(D, 0), nt::dmat(1, 0), nt::dmat(2, 2), nt::make(mxDOUBLE_CLASS, {2, D}),
                nt::dmat(1, 0), nt::dscalar(0.1));
}

const LargeResult large_results[] = {
    {"projection_tree_eval", 1, tree_of_one_leaf},
    {"squash_interp", 1, squash_input},
    {"logistic_objective", 2, logistic_no_samples},
    {"perceptron_objective", 3, network_no_samples},
    {"perceptron_train", 3, network_no_samples},
};

// A result that the process cannot hold is the module's nanomex:outOfMemory
// whatever the host would do on failing to create it: return NULL, or
// raise its own error by a long jump or by its own exception (as MATLAB and
// Octave do). The module asks for the memory before the host is asked, so
// the host's error never comes; nothing is left alive and no argument
// changes. With room for the result the same calls get through.
void results_larger_than_the_process_may_have(bool raising, bool throws)
{
#if NANOMEX_MODULES_SHARE_RUNTIME
    RaisingHost host(throws);
    if (!raising) nh_set_creation_raises(0);
    int tried = 0;
    for (const LargeResult& c : large_results) {
        if (!nt::available(c.module)) continue;
        ++tried;
        std::vector<nt::Array> args = c.args(), before;
        std::vector<const mxArray*> prhs;
        for (const nt::Array& a : args) {
            before.push_back(a.clone());
            prhs.push_back(a.get());
        }
        const long alive = nh_arrays_alive();
        nt::Result r;
        {
            MemoryLimit limit(large_result / 2);
            r = nt::Module(c.module).callv(c.nlhs, prhs);
        }
        EXPECT_EQ(r.id, "nanomex:outOfMemory") << c.module << ": " << r.message;
        for (const nt::Array& out : r.out) EXPECT_FALSE(bool(out)) << c.module << ": a result slot is filled";
        r.out.clear();
        EXPECT_EQ(nh_arrays_alive(), alive) << c.module;
        for (size_t i = 0; i < args.size(); ++i)
            EXPECT_TRUE(args[i].sameAs(before[i])) << c.module << " argument " << i + 1;
        {
            MemoryLimit limit(4 * large_result);
            r = nt::Module(c.module).callv(c.nlhs, prhs);
        }
        EXPECT_TRUE(r.ok) << c.module << ": " << r.id << " " << r.message;
    }
    EXPECT_GE(tried, 1) << "no module of this build creates results";
#else
    (void)raising;
    (void)throws;
    GTEST_SKIP() << "the modules' allocations cannot be reached in this build";
#endif
}

TEST(HostBehaviours, ResultLargerThanTheProcessMayHaveHostReturningNull)
{
    results_larger_than_the_process_may_have(false, false);
}

TEST(HostBehaviours, ResultLargerThanTheProcessMayHaveHostRaisingByLongJump)
{
    results_larger_than_the_process_may_have(true, false);
}

TEST(HostBehaviours, ResultLargerThanTheProcessMayHaveHostRaisingItsOwnException)
{
#if defined(_WIN32) && !defined(_WIN64)
    GTEST_SKIP() << "the stand-in host cannot throw through 32-bit MinGW frames";
#else
    results_larger_than_the_process_may_have(true, true);
#endif
}

TEST(HostBehaviours, ModuleErrorsThroughAJumpingHost) { module_errors(false); }

TEST(HostBehaviours, ModuleErrorsThroughAThrowingHost)
{
#if defined(_WIN32) && !defined(_WIN64)
    GTEST_SKIP() << "the stand-in host cannot throw through 32-bit MinGW frames";
#else
    module_errors(true);
#endif
}

} // namespace
