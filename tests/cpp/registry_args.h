// The arguments of a call of the registry (tests/calls.def) as harness
// arrays, made fresh for each use.
#ifndef NANOMEX_TEST_REGISTRY_ARGS_H
#define NANOMEX_TEST_REGISTRY_ARGS_H

#include "../calls.h"
#include "harness.h"

#include <vector>

namespace nt {

inline std::vector<Array> fresh(const calls::Call& c)
{
    std::vector<Array> v;
    for (const calls::Value& x : calls::values(c)) v.emplace_back(calls::host_array(x));
    return v;
}

} // namespace nt

#endif
