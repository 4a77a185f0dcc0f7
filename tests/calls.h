// The registry of valid calls: for every module, calls that must succeed,
// the arguments each may write, and checks of what some of them give. The
// C++ tests make every call on the stand-in host (it succeeds, changes only
// what it writes, passes its checks and survives every allocation failure);
// the fuzzers take the calls as their seeds and the written arguments as
// their contract; the Octave suite gets the same calls and checks from
// nanomex_registry (tests/octave_registry.cpp) through
// tests/octave/nanomex_smoke_calls.m. Every module source modules/<module>.cpp
// has at least one call here; every call of one module writes the same
// arguments. The values are built with the helpers of call_values.h.
#ifndef NANOMEX_TESTS_CALLS_H
#define NANOMEX_TESTS_CALLS_H

#include "call_values.h"

#include <cmath>
#include <string>
#include <vector>

namespace calls {

struct Call {
    const char* module;
    int nlhs;                   // results requested
    std::vector<size_t> writes; // arguments written in place, 1-based
    std::vector<Value> args;
    void (*check)(Check&);      // nullptr: nothing known beyond success
};

// A call for messages: the module and its arguments' classes and extents.
inline std::string describe(const Call& c)
{
    std::string s = std::string(c.module) + " (";
    for (size_t k = 0; k < c.args.size(); ++k) {
        const Value& a = c.args[k];
        s += k ? ", " : "";
        s += a.cls == mxINT32_CLASS ? "int32 " : "";
        for (size_t d = 0; d < a.dims.size(); ++d) s += (d ? "x" : "") + std::to_string(a.dims[d]);
    }
    return s + ")";
}

inline const std::vector<Call>& all()
{
    static const std::vector<Call> c = {
        // ---- squash_interp
        {"squash_interp", 1, {}, {row({9.25, 9.5, 10.5, -12, 0.5, NaN})},
         [](Check& k) {
             k.within("out{1}(2:5)", part(k.out(1), 2, 5),
                    row({std::tanh(9.5), std::tanh(10.0), std::tanh(-10.0), std::tanh(0.5)}), 1e-15);
             k.is_nan("out{1}(6)", part(k.out(1), 6, 6));
         }},
        {"squash_interp", 1, {}, {reshape(range(0, 11) / 2 - 3, 2, 3, 2)},
         [](Check& k) {
             // every value lies on a knot of the table
             k.extents("size (out{1})", k.out(1), {2, 3, 2});
             k.within("out{1}(:)'", part(k.out(1), 1, 12),
                    each(range(0, 11) / 2 - 3, [](double x) { return std::tanh(x); }), 1e-15);
         }},

        // ---- matmul_probe
        {"matmul_probe", 0, {}, {mat(2, 2, {1, 2, 3, 4}), col({5, 6})},
         [](Check& k) { k.console("2 x 1 array:\n  17.0000 \n  39.0000 \n*(C.dalloc): 2 \n"); }},
        {"matmul_probe", 0, {}, {row({1, 2, 3}), reshape(range(1, 8), 4, 2)}, nullptr},

        // ---- perceptron_objective
        {"perceptron_objective", 3, {}, {col({1, 2}), 1, zeros(2, 3), zeros(3, 2), 1},
         [](Check& k) {
             k.within("out{1}", k.out(1), std::log(0.5), 1e-15);
             k.equal("out{2}", k.out(2), zeros(2, 3));
             k.equal("out{3}", k.out(3), zeros(3, 2));
         }},
        {"perceptron_objective", 3, {},
         {reshape(range(0, 14) / 5 - 1, 3, 5), row({1, 2, 3, 1, 2}), reshape(range(0, 5) / 5 - 0.5, 3, 2),
          reshape(0.3 - range(0, 5) / 10, 2, 3), row({1, 1, 0.5, 2, 1})},
         nullptr},
        {"perceptron_objective", 3, {},
         {reshape(row({0.5, -1, 2, 1, 0, -0.5, 0.25, 2, 1, -1, 1, 0}), 3, 4), row({1, 2, 3, 2.7}),
          reshape(row({0.5, -0.5, 0.25, 1, -1, 0.5}), 3, 2), reshape(row({0.5, -0.5, 0.25, 1, -1, 0.5}), 2, 3),
          row({1, 1, 0.5, 2})},
         nullptr},
        // more inputs than one pass (256) with 12 hidden units; more samples
        // than one block (128) with 6
        {"perceptron_objective", 3, {},
         {reshape(range(0, 515) / 258 - 1, 258, 2), row({1, 2}), reshape(range(0, 23) / 12 - 1, 2, 12),
          reshape(range(0, 3095) / 3096 - 0.5, 12, 258), row({1, 0.5})},
         nullptr},
        {"perceptron_objective", 3, {},
         {reshape(range(0, 389) / 195 - 1, 3, 130), 1 + range(0, 129) / 65,
          reshape(range(0, 11) / 6 - 1, 2, 6), reshape(range(0, 17) / 9 - 1, 6, 3), ones(1, 130)},
         nullptr},
        // scores of 5000 and -5000: the exponentials overflow and the class
        // has probability 0 in the plain form
        {"perceptron_objective", 1, {}, {1, 2, col({10000, -10000}), 1000, 1},
         [](Check& k) { k.equal("out{1}", k.out(1), -10000); }},

        // ---- perceptron_train
        {"perceptron_train", 3, {3, 4}, {1, 2, col({0.5, -0.5}), 0.3, 1, 0.1},
         [](Check& k) {
             k.within("out{1}", k.out(1), -0.849433068, 1e-9);
             k.within("out{3}", k.out(3), -0.523868854, 1e-9);
             k.within("arg{4}", k.arg(4), 0.0904524584, 1e-9);
             k.within("arg{3}", k.arg(3), col({0.483307671, -0.483307671}), 1e-9);
         }},
        {"perceptron_train", 3, {3, 4},
         {reshape(range(0, 14) / 5 - 1, 3, 5), row({1, 2, 3, 1, 2}), reshape(range(0, 5) / 5 - 0.5, 3, 2),
          reshape(0.3 - range(0, 5) / 10, 2, 3), row({1, 1, 0.5, 2, 1}), 0.1},
         nullptr},
        {"perceptron_train", 1, {3, 4},
         {reshape(row({0.5, -1, 2, 1, 0, -0.5, 0.25, 2, 1, -1, 1, 0}), 3, 4), row({1, 2, 3, 2.7}),
          reshape(row({0.5, -0.5, 0.25, 1, -1, 0.5}), 3, 2), reshape(row({0.5, -0.5, 0.25, 1, -1, 0.5}), 2, 3),
          row({1, 1, 0.5, 2}), 0.5},
         nullptr},
        // five hidden units (one vector of four and one left over) and
        // several samples
        {"perceptron_train", 3, {3, 4},
         {reshape(range(0, 5) / 3 - 1, 2, 3), row({1, 2, 1}), reshape(range(0, 9) / 10 - 0.5, 2, 5),
          reshape(range(0, 9) / 10 - 0.4, 5, 2), row({1, 1, 0.5}), 0.1},
         nullptr},

        // ---- logistic_objective
        {"logistic_objective", 2, {}, {col({1, 2}), 2, zeros(2, 2), 3},
         [](Check& k) {
             k.within("out{1}", k.out(1), 3 * std::log(0.5), 1e-15);
             k.within("out{2}", k.out(2), mat(2, 2, {-1.5, -3, 1.5, 3}), 1e-15);
         }},
        {"logistic_objective", 2, {},
         {reshape(range(0, 11) / 4 - 1, 3, 4), row({1, 2, 3, 1}), reshape(range(0, 8) * 0.3 - 1, 3, 3),
          row({1, 2, 0, -1})},
         nullptr},
        {"logistic_objective", 1, {}, {reshape(range(1, 6), 3, 2), row({1, 2}), zeros(2, 4), col({2, 1})},
         nullptr},
        // more inputs than one stretch of the gradient (256); more samples
        // than one block (256)
        {"logistic_objective", 2, {},
         {reshape(range(0, 519) / 260 - 1, 260, 2), row({1, 3}), reshape(range(0, 779) / 390 - 1, 3, 260),
          row({1, 0.5})},
         nullptr},
        {"logistic_objective", 2, {},
         {reshape(range(0, 517) / 259 - 1, 2, 259), 1 + range(0, 258) / 100,
          reshape(range(0, 5) / 3 - 1, 3, 2), 0.5 + range(0, 258) / 259},
         nullptr},

        // ---- patch_gather (image, patches written, r, H, W, C)
        {"patch_gather", 0, {2}, {reshape(range(1, 9), 3, 3), zeros(9, 1), i32(1), i32(1), i32(1), i32(1)},
         [](Check& k) { k.equal("arg{2}", k.arg(2), t(range(1, 9))); }},
        {"patch_gather", 0, {2},
         {reshape(range(1, 24), 4, 3, 2), zeros(18, 2), i32(1), i32(2), i32(1), i32(2)},
         [](Check& k) {
             k.equal("arg{2}(:, 2)'", t(column(k.arg(2), 2)),
                     row({2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20, 22, 23, 24}));
         }},
        {"patch_gather", 0, {2}, {reshape(range(1, 48), 6, 8), zeros(25, 8), i32(2), i32(2), i32(4), i32(1)},
         nullptr},
        // radius 3, 4 and 5: the kernels for windows of 7 and 9 rows and the
        // general one
        {"patch_gather", 0, {2}, {reshape(range(1, 56), 8, 7), zeros(49, 2), i32(3), i32(2), i32(1), i32(1)},
         nullptr},
        {"patch_gather", 0, {2},
         {reshape(range(1, 162), 9, 9, 2), zeros(162, 1), i32(4), i32(1), i32(1), i32(2)}, nullptr},
        {"patch_gather", 0, {2},
         {reshape(range(1, 132), 11, 12), zeros(121, 2), i32(5), i32(1), i32(2), i32(1)}, nullptr},
        // a bordered plane too large for any integer, with no planes to copy
        {"patch_gather", 0, {2},
         {zeros(0, 0), zeros(0, 0), i32(2147483647), i32(2147483647), i32(2147483647), i32(0)}, nullptr},

        // ---- patch_gather_column (... , the column)
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 9), 3, 3), zeros(9, 1), i32(1), i32(1), i32(1), i32(1), i32(1)},
         [](Check& k) { k.equal("arg{2}", k.arg(2), t(range(1, 9))); }},
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 36), 6, 6), zeros(25, 2), i32(2), i32(2), i32(2), i32(1), i32(2)}, nullptr},
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 24), 4, 3, 2), zeros(18, 2), i32(1), i32(2), i32(1), i32(2), i32(1)}, nullptr},
        // radius 3, 4 and 5: the kernels for windows of 7 and 9 rows and the
        // general one
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 56), 8, 7), zeros(49, 2), i32(3), i32(2), i32(1), i32(1), i32(1)}, nullptr},
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 162), 9, 9, 2), zeros(162, 1), i32(4), i32(1), i32(1), i32(2), i32(1)}, nullptr},
        {"patch_gather_column", 0, {2},
         {reshape(range(1, 132), 11, 12), zeros(121, 1), i32(5), i32(1), i32(2), i32(1), i32(2)}, nullptr},
        // a bordered plane too large for any integer, with no planes to copy
        {"patch_gather_column", 0, {2},
         {zeros(0, 0), zeros(0, 0), i32(2147483647), i32(2147483647), i32(2147483647), i32(0), i32(1)},
         nullptr},

        // ---- patch_gather_column_subsampled (... , the column, the step)
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 9), 3, 3), zeros(9, 1), i32(1), i32(1), i32(1), i32(1), i32(1), i32(1)},
         [](Check& k) { k.equal("arg{2}", k.arg(2), t(range(1, 9))); }},
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 25), 5, 5), zeros(9, 1), i32(2), i32(1), i32(1), i32(1), i32(1), i32(2)},
         [](Check& k) { k.equal("arg{2}'", t(k.arg(2)), row({1, 3, 5, 11, 13, 15, 21, 23, 25})); }},
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 36), 6, 6), zeros(9, 2), i32(2), i32(2), i32(2), i32(1), i32(2), i32(2)},
         nullptr},
        // step 1 with radius 2 to 5: the kernels for windows of 5, 7 and 9
        // rows and the general one
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 25), 5, 5), zeros(25, 1), i32(2), i32(1), i32(1), i32(1), i32(1), i32(1)},
         nullptr},
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 56), 8, 7), zeros(49, 2), i32(3), i32(2), i32(1), i32(1), i32(1), i32(1)},
         nullptr},
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 162), 9, 9, 2), zeros(162, 1), i32(4), i32(1), i32(1), i32(2), i32(1), i32(1)},
         nullptr},
        {"patch_gather_column_subsampled", 0, {2},
         {reshape(range(1, 132), 11, 12), zeros(121, 1), i32(5), i32(1), i32(2), i32(1), i32(2), i32(1)},
         nullptr},

        // ---- patch_project (image, coefficients added to, r, H, W, C,
        //      basis, mean)
        {"patch_project", 0, {2},
         {reshape(range(1, 9), 3, 3), zeros(9, 1), i32(1), i32(1), i32(1), i32(1), eye(9), zeros(9, 1)},
         [](Check& k) { k.equal("arg{2}", k.arg(2), t(range(1, 9))); }},
        {"patch_project", 0, {2},
         {reshape(range(1, 24), 4, 3, 2), zeros(3, 2), i32(1), i32(2), i32(1), i32(2),
          reshape(range(0, 53) / 20 - 1, 3, 18), reshape(range(0, 17) / 10, 18, 1)},
         nullptr},
        {"patch_project", 0, {2},
         {reshape(range(1, 99), 9, 11), zeros(13, 35), i32(1), i32(7), i32(5), i32(1),
          reshape(range(0, 116) / 50 - 1, 13, 9), reshape(range(0, 8) / 4, 9, 1)},
         nullptr},
        // 18 coefficient rows (a tile of 12 rows, then one of 8) for 6 and 7
        // positions (tiles of 4, 2 and 3 positions)
        {"patch_project", 0, {2},
         {reshape(range(1, 12), 2, 3, 2), zeros(18, 6), i32(0), i32(2), i32(3), i32(2),
          reshape(range(0, 35) / 18 - 1, 18, 2), col({0.5, -0.5})},
         nullptr},
        {"patch_project", 0, {2},
         {reshape(range(1, 14), 7, 1, 2), zeros(18, 7), i32(0), i32(7), i32(1), i32(2),
          reshape(range(0, 35) / 18 - 1, 18, 2), col({0.5, -0.5})},
         nullptr},

        // ---- projection_tree_eval (children, thresholds' nodes, ...)
        {"projection_tree_eval", 1, {},
         {0, 0, row({0, 0}), reshape(range(1, 6), 2, 3), zeros(2, 0), zeros(2, 1)},
         [](Check& k) { k.equal("out{1}", k.out(1), ones(1, 3)); }},
        {"projection_tree_eval", 1, {},
         {row({1, 0, 0}), row({0, 0, 0}), mat(3, 2, {2, 3, 0, 0, 0, 0}), row({0.5, 0, -1}), 1, 0},
         [](Check& k) { k.equal("out{1}", k.out(1), row({3, 2, 2})); }},
        {"projection_tree_eval", 1, {},
         {col({1, 2, 0, 0, 0}), col({0, 0.5, 0, 0, 0}), mat(5, 2, {2, 3, 4, 5, 0, 0, 0, 0, 0, 0}),
          mat(2, 4, {1, -1, 0.5, 3, 2, 0, 0.5, -3}), mat(2, 2, {1, 0, 0, 1}), col({0.5, 0})},
         [](Check& k) { k.equal("out{1}", k.out(1), row({3, 4, 4, 3})); }},
        // a path through 65 inner nodes of different directions (no
        // direction shared: no cache)
        {"projection_tree_eval", 1, {},
         {66 - range(1, 66), zeros(1, 66), t(reshape(1.5 + range(1, 132) / 2, 2, 66)), range(1, 9),
          ones(1, 65), 0},
         [](Check& k) { k.equal("out{1}", k.out(1), filled({1, 9}, 66)); }},
        // a path through 67 inner nodes, the last sharing the first one's
        // direction: 66 cache entries touched, more than the list of touched
        // entries holds (the whole cache row is reset)
        {"projection_tree_eval", 1, {},
         {join(66 - range(0, 65), row({66, 0})), zeros(1, 68), t(reshape(1.5 + range(1, 136) / 2, 2, 68)),
          range(1, 9), ones(1, 66), 0},
         [](Check& k) { k.equal("out{1}", k.out(1), filled({1, 9}, 68)); }},

        // ---- column_swap (the matrix, the index)
        {"column_swap", 0, {1}, {mat(2, 3, {1, 2, 3, 4, 5, 6}), i32(row({3, 1, 2}))},
         [](Check& k) { k.equal("arg{1}", k.arg(1), mat(2, 3, {2, 1, 3, 5, 4, 6})); }},
        {"column_swap", 0, {1}, {row({1, 2}), i32(row({2, 2}))},
         [](Check& k) { k.equal("arg{1}", k.arg(1), row({2, 1})); }},
        {"column_swap", 0, {1}, {reshape(range(1, 12), 2, 6), i32(row({2, 3, 1, 6, 5, 4, 9}))},
         [](Check& k) { k.equal("arg{1}(1, :)", row_of(k.arg(1), 1), row({1, 5, 3, 7, 9, 11})); }},
    };
    return c;
}

inline std::vector<Call> of(const std::string& module)
{
    std::vector<Call> v;
    for (const Call& c : all())
        if (module == c.module) v.push_back(c);
    return v;
}

// What a call's check finds wrong in what it gave (nothing when it has no
// check).
inline std::vector<std::string> failures(const Call& c, const Seen& s)
{
    if (!c.check) return {};
    Check k(s);
    c.check(k);
    return k.failures();
}

} // namespace calls

#endif
