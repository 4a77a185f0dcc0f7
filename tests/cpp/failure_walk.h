// A registry call made again and again with one failure armed, the first,
// then the second, ... until a call gets through: the walk shared by the
// allocation-failure tests and the raising-host tests.
#ifndef NANOMEX_TEST_FAILURE_WALK_H
#define NANOMEX_TEST_FAILURE_WALK_H

#include "harness.h"
#include "registry_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nt {

// arm(n) arms failure n for the call (arm(0) disarms); fired() says whether
// the armed failure was reached, or is null when that cannot be told. Every
// failed call must raise `id`, leave no host array alive that it made and
// every argument bit for bit unchanged; a call that gets through must not
// have reached its armed failure (it would have been swallowed). At most
// `limit` failures. Returns how many failures the call went through.
template <class Arm>
int walk_failures(const calls::Call& c, Arm arm, bool (*fired)(), const std::string& id,
                  const char* what, long limit)
{
    Module m(c.module);
    // Once unarmed first: what the host sets up for good on a first call (the
    // console's storage, say) is not the call's to fail, and must not depend
    // on which test ran before.
    {
        std::vector<Array> args = fresh(c);
        std::vector<const mxArray*> prhs(args.begin(), args.end());
        EXPECT_TRUE(m.callv(c.nlhs, prhs).ok) << calls::describe(c);
    }
    int failures = 0;
    for (long n = 1; n <= limit; ++n) {
        std::vector<Array> args = fresh(c);
        std::vector<Array> before;
        std::vector<const mxArray*> prhs;
        for (const Array& a : args) {
            before.push_back(a.clone());
            prhs.push_back(a.get());
        }
        const long alive = nh_arrays_alive();
        std::vector<mxArray*> plhs(static_cast<size_t>(c.nlhs > 0 ? c.nlhs : 1), nullptr);
        nh_console_clear();
        arm(n);   // armed only around the call itself: the harness allocates too
        const bool ok = nh_call(m.entry(), c.nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                prhs.data()) == 0;
        const bool reached = fired && fired();
        arm(0);
        for (mxArray* a : plhs) mxDestroyArray(a);
        if (ok) {
            EXPECT_FALSE(reached) << c.module << ": " << what << " " << n << " was swallowed";
            return failures;
        }
        ++failures;
        EXPECT_EQ(std::string(nh_last_error_id()), id)
            << c.module << " " << what << " " << n << ": " << nh_last_error_message();
        EXPECT_EQ(nh_arrays_alive(), alive) << c.module << " " << what << " " << n;
        for (size_t i = 0; i < args.size(); ++i)
            EXPECT_TRUE(args[i].sameAs(before[i]))
                << c.module << " " << what << " " << n << ": argument " << i + 1 << " changed";
    }
    ADD_FAILURE() << c.module << ": still failing after " << limit << " " << what << "s";
    return failures;
}

} // namespace nt

#endif
