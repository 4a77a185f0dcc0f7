// The arguments of a call of the registry (tests/calls.h) as harness
// arrays, made fresh for each use, and two calls' outcomes compared.
#ifndef NANOMEX_TEST_REGISTRY_ARGS_H
#define NANOMEX_TEST_REGISTRY_ARGS_H

#include "../calls.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace nt {

inline std::vector<Array> fresh(const calls::Call& c)
{
    std::vector<Array> v;
    for (const calls::Value& x : c.args) v.emplace_back(calls::to_mx(x));
    return v;
}

// A call on fresh arguments: its outcome and the arguments after it, for
// comparing two calls.
struct Outcome {
    Result result;
    std::vector<Array> args;
};

inline Outcome call(const calls::Call& c)
{
    Outcome o;
    o.args = fresh(c);
    std::vector<const mxArray*> prhs;
    for (const Array& a : o.args) prhs.push_back(a.get());
    o.result = Module(c.module).callv(c.nlhs, prhs);
    return o;
}

// What a call gave, as the registry's checks read it.
inline calls::Seen seen(const Result& r, const std::vector<Array>& args)
{
    calls::Seen s;
    for (const Array& a : r.out) s.out.push_back(calls::from_mx(a));
    for (const Array& a : args) s.arg.push_back(calls::from_mx(a));
    s.console = r.console;
    return s;
}

inline void expect_same(const Outcome& a, const Outcome& b, const char* module)
{
    ASSERT_EQ(a.result.ok, b.result.ok) << module << ": " << b.result.id << " "
                                        << b.result.message;
    EXPECT_EQ(a.result.console, b.result.console) << module;
    ASSERT_EQ(a.result.out.size(), b.result.out.size()) << module;
    for (size_t i = 0; i < a.result.out.size(); ++i) {
        ASSERT_EQ(bool(a.result.out[i]), bool(b.result.out[i])) << module << " result " << i + 1;
        if (a.result.out[i]) {
            EXPECT_TRUE(a.result.out[i].sameAs(b.result.out[i])) << module << " result " << i + 1;
        }
    }
    for (size_t i = 0; i < a.args.size(); ++i) {
        EXPECT_TRUE(a.args[i].sameAs(b.args[i])) << module << " argument " << i + 1;
    }
}

} // namespace nt

#endif
