// One valid call of every module: the table that tests walking over every
// module (allocation failures, host behaviours) share.
#ifndef NANOMEX_TEST_MODULE_CALLS_H
#define NANOMEX_TEST_MODULE_CALLS_H

#include "harness.h"

#include <functional>
#include <vector>

namespace nt {

// Each row pairs a module name and a result count with a function that builds the arguments, and a
// test takes the rows from one shared table. The table holds only recipes: host arrays come into
// being when `args` is called, so walking it leaves none alive between calls. The caller owns the
// returned arrays and must keep them until the module has returned.
struct Case {
    const char* module;
    int nlhs;
    std::function<std::vector<Array>()> args;   // fresh arguments for each call
};

// Each value is computed from its index, so rounding does not build up: seq(12, -3, 0.5) runs from
// -3 to 2.5.
inline std::vector<double> seq(size_t n, double a, double step)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = a + step * double(i);
    return v;
}

template <class... A>
inline std::vector<Array> list(A&&... a)
{
    // Array cannot be copied, which rules out a braced initializer list; the fold moves each one
    // in, left to right, keeping argument order. A named Array passed here is left empty.
    std::vector<Array> v;
    (v.push_back(std::move(a)), ...);
    return v;
}

// One valid call of every module, with fresh arguments each time.
inline const std::vector<Case>& cases()
{
    static const std::vector<Case> c = {
        {"squash_interp", 1, [] { return list(dmat(3, 4, seq(12, -3, 0.5))); }},
        {"matmul_probe", 0, [] { return list(dmat(2, 2, {1, 3, 2, 4}), dcol({5, 6})); }},
        {"perceptron_objective", 3, [] {
             // Shapes must agree: 3 inputs, 5 samples, 2 hidden units and 3 classes, with labels
             // within 1 to 3.
             return list(dmat(3, 5, seq(15, -1, 0.2)), drow({1, 2, 3, 1, 2}),
                          dmat(3, 2, seq(6, -0.5, 0.2)), dmat(2, 3, seq(6, 0.3, -0.1)),
                          drow({1, 1, 0.5, 2, 1}));
         }},
        {"perceptron_train", 3, [] {
             return list(dmat(3, 5, seq(15, -1, 0.2)), drow({1, 2, 3, 1, 2}),
                          dmat(3, 2, seq(6, -0.5, 0.2)), dmat(2, 3, seq(6, 0.3, -0.1)),
                          drow({1, 1, 0.5, 2, 1}), dscalar(0.1));
         }},
        {"logistic_objective", 2, [] {
             return list(dmat(3, 4, seq(12, -1, 0.25)), drow({1, 2, 3, 1}),
                          dmat(3, 3, seq(9, -1, 0.3)), drow({1, 2, 0, -1}));
         }},
        {"patch_gather", 0, [] {
             return list(dmat(4, 6, seq(24, 1, 1)), dmat(18, 2), iscalar(1),
                          iscalar(2), iscalar(1), iscalar(2));
         }},
        {"patch_gather_column", 0, [] {
             return list(dmat(4, 6, seq(24, 1, 1)), dmat(18, 2), iscalar(1),
                          iscalar(2), iscalar(1), iscalar(2), iscalar(1));
         }},
        {"patch_gather_column_subsampled", 0, [] {
             return list(dmat(6, 6, seq(36, 1, 1)), dmat(9, 2), iscalar(2),
                          iscalar(2), iscalar(2), iscalar(1), iscalar(2),
                          iscalar(2));
         }},
        {"patch_project", 0, [] {
             return list(dmat(4, 6, seq(24, 1, 1)), dmat(3, 2), iscalar(1),
                          iscalar(2), iscalar(1), iscalar(2),
                          dmat(3, 18, seq(54, -1, 0.05)), dmat(18, 1, seq(18, 0, 0.1)));
         }},
        {"projection_tree_eval", 1, [] {
             // Values are column-major: row 1 of the 5 x 2 matrix is (2, 3), row 2 is (4, 5).
             return list(dcol({1, 2, 0, 0, 0}), dcol({0, 0.5, 0, 0, 0}),
                          dmat(5, 2, {2, 4, 0, 0, 0, 3, 5, 0, 0, 0}),
                          dmat(2, 4, {1, 2, -1, 0, 0.5, 0.5, 3, -3}), dmat(2, 2, {1, 0, 0, 1}),
                          dcol({0.5, 0}));
         }},
        {"column_swap", 0, [] {
             return list(dmat(2, 3, seq(6, 1, 1)), irow({3, 1, 2}));
         }},
    };
    return c;
}

} // namespace nt

#endif
