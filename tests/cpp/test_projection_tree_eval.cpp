// projection_tree_eval through the stand-in host.
#include "harness.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

nt::Result eval(const nt::Array& proj, const nt::Array& thr, const nt::Array& ch,
                const nt::Array& X, const nt::Array& dirs, const nt::Array& mean, int nlhs = 1)
{
    return nt::Module("projection_tree_eval").call(nlhs, {proj, thr, ch, X, dirs, mean});
}

// The descent as defined, one sample at a time with a cache cleared per sample.
std::vector<double> reference(const nt::Array& proj, const nt::Array& thr, const nt::Array& ch,
                              const nt::Array& X, const nt::Array& dirs, const nt::Array& mean)
{
    const size_t D = X.rows(), N = X.cols(), K = dirs.cols(), Mn = ch.rows();
    std::vector<double> leaves(N), cache(K), centred(D);
    for (size_t n = 0; n < N; ++n) {
        std::fill(cache.begin(), cache.end(), 0.0);
        for (size_t i = 0; i < D; ++i) centred[i] = X[i + n * D] - mean[i];
        long node = 1;
        while (static_cast<long>(proj[size_t(node - 1)]) != 0) {
            const long p = static_cast<long>(proj[size_t(node - 1)]);
            double v = cache[size_t(p - 1)];
            if (v == 0.0) {
                for (size_t i = 0; i < D; ++i) v = v + centred[i] * dirs[size_t(p - 1) * D + i];
                cache[size_t(p - 1)] = v;
            }
            const size_t side = v > thr[size_t(node - 1)] ? 1 : 0;
            node = static_cast<long>(ch[size_t(node - 1) + side * Mn]);
        }
        leaves[n] = double(node);
    }
    return leaves;
}

TEST(ProjectionTreeEval, WorkedThreeNodeTree)
{
    nt::Array proj = nt::dcol({1, 0, 0}), thr = nt::dcol({0, 0, 0});
    nt::Array ch = nt::dmat(3, 2, {2, 0, 0, 3, 0, 0});
    // D = 2, direction 1 = (2, 0), mean = (1, 5): projections 0.5, 0, -1.
    nt::Array X = nt::dmat(2, 3, {1.25, 7, 1, -3, 0.5, 9});
    nt::Array dirs = nt::dmat(2, 1, {2, 0}), mean = nt::dcol({1, 5});
    nt::Result r = eval(proj, thr, ch, X, dirs, mean);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].dims(), (std::vector<size_t>{1, 3}));
    EXPECT_EQ(r.out[0].values(), (std::vector<double>{3, 2, 2}));
    // Leaves may hold any value in (-1, 1): it truncates to 0.
    nt::Array leafy = nt::dcol({1, -0.5, -0.999});
    r = eval(leafy, thr, ch, X, dirs, mean);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].values(), (std::vector<double>{3, 2, 2}));
    for (double root : {-0.5, -0.999, 0.999}) {
        r = eval(nt::dcol({root, 2, 2}), thr, ch, X, dirs, mean);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.out[0].values(), (std::vector<double>{1, 1, 1})) << root;
    }
    // The projection is summed over i in increasing order: (1 + 1e16) - 1e16
    // is 0 (left, leaf 2), the other way round 1 (right); nine samples, so
    // that both the lanes and the single-sample path decide.
    nt::Array X3 = nt::dmat(3, 9), d3 = nt::dmat(3, 1, {1, 1, 1}), m3 = nt::dcol({0, 0, 0});
    for (size_t s = 0; s < 9; ++s) {
        X3.pr()[3 * s] = 1;
        X3.pr()[3 * s + 1] = 1e16;
        X3.pr()[3 * s + 2] = -1e16;
    }
    r = eval(proj, nt::dcol({0.5, 0, 0}), ch, X3, d3, m3);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].values(), std::vector<double>(9, 2.0));
}

TEST(ProjectionTreeEval, SingleLeafAndNoSamples)
{
    nt::Array proj = nt::dscalar(0), thr = nt::dscalar(0), ch = nt::dmat(1, 2);
    nt::Array X = nt::dmat(3, 5), dirs = nt::dmat(0, 0), mean = nt::dmat(3, 1);
    nt::Result r = eval(proj, thr, ch, X, dirs, mean, 0);   // as a statement: slot 1 still filled
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].values(), (std::vector<double>(5, 1.0)));
    nt::Array none = nt::dmat(3, 0);
    nt::Result e = eval(proj, thr, ch, none, dirs, mean);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.out[0].dims(), (std::vector<size_t>{1, 0}));
}

TEST(ProjectionTreeEval, WorkingStorageFollowsTheTreeNotTheDirectionCount)
{
    // D = 0 and 2^31 - 1 directions: the directions array holds no element,
    // so a call costs no more than its tree, whether the root is a leaf or
    // not (every projection is the empty sum 0, which goes left). Scratch in
    // proportion to the direction count would take over 100 GB here and be
    // refused as out of memory.
    nt::Array dirs = nt::make(mxDOUBLE_CLASS, {0, 2147483647u});
    nt::Array X = nt::dmat(0, 3), mean = nt::dmat(0, 0);
    struct Case { nt::Array proj, thr, ch; std::vector<double> leaves; };
    const Case cases[] = {
        {nt::dscalar(0), nt::dscalar(0), nt::drow({1, 1}), {1, 1, 1}},
        {nt::dcol({2147483647, 0, 0}), nt::dcol({0, 0, 0}), nt::dmat(3, 2, {2, 0, 0, 3, 0, 0}),
         {2, 2, 2}},
    };
    for (const Case& c : cases) {
        nt::Result r = eval(c.proj, c.thr, c.ch, X, dirs, mean);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.out[0].values(), c.leaves);
    }
}

TEST(ProjectionTreeEval, SharedDirectionAndAZeroProjectionRecomputed)
{
    // Nodes 1 and 2 both test direction 1. A sample with projection exactly 0
    // goes right at node 1 (0 > -1), its cache entry still reads "not yet",
    // and node 2 computes the same 0 again: 0 <= 0 sends it to leaf 4.
    nt::Array proj = nt::dcol({1, 1, 0, 0, 0}), thr = nt::dcol({-1, 0, 0, 0, 0});
    nt::Array ch = nt::dmat(5, 2, {3, 4, 0, 0, 0, 2, 5, 0, 0, 0});
    nt::Array dirs = nt::dmat(2, 1, {1, -1}), mean = nt::dcol({0, 0});
    nt::Array X = nt::dmat(2, 4, {3, 3, 2, 1, 0, 5, 1, 2});   // v = 0, 1, -5, -1 (a tie at node 1)
    nt::Result r = eval(proj, thr, ch, X, dirs, mean);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].values(), (std::vector<double>{4, 5, 3, 3}));
}

TEST(ProjectionTreeEval, AgreesWithTheDescentOnRandomTrees)
{
    // Complete trees with directions reused along paths, thresholds that tie,
    // extra rows in node_children and sample counts around the lanes.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int depth : {1, 3, 6, 9}) {
        const int inner = (1 << depth) - 1, nodes = 2 * inner + 1, D = 5, K = 4;
        nt::Array proj = nt::dmat(nodes, 1), thr = nt::dmat(nodes, 1);
        nt::Array ch = nt::dmat(nodes + 3, 2);
        for (int n = 1; n <= inner; ++n) {
            proj.pr()[n - 1] = 1 + gen() % K + 0.75;   // truncated to 1..K
            thr.pr()[n - 1] = gen() % 4 == 0 ? 0.0 : 0.3 * u(gen);
            ch.pr()[n - 1] = 2 * n + 0.9;              // truncated to 2n
            ch.pr()[n - 1 + nodes + 3] = 2 * n + 1;
        }
        for (size_t N : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(19), size_t(200)}) {
            nt::Array X = nt::dmat(D, N), dirs = nt::dmat(D, K), mean = nt::dmat(D + 1, 1);
            for (size_t e = 0; e < X.numel(); ++e)
                X.pr()[e] = e % 13 == 0 ? 0.25 : u(gen);   // some exact zeros after centring
            for (size_t e = 0; e < dirs.numel(); ++e) dirs.pr()[e] = u(gen);
            for (int i = 0; i < D; ++i) mean.pr()[i] = 0.25;
            nt::Result r = eval(proj, thr, ch, X, dirs, mean);
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.out[0].values(), reference(proj, thr, ch, X, dirs, mean))
                << "depth " << depth << " N " << N;
        }
    }
    // A chain of 70 inner nodes, node n testing direction n (x(n) > 0: on to
    // node n+1, else leaf 71; past node 70 node 73, which tests direction 1
    // again, so that the cache is in use, and goes to leaf 72 either way):
    // paths that set more cache entries than the list of entries to reset
    // holds. Samples of ones (leaf 72) alternate with samples whose last
    // element is -1 (leaf 71), so a projection left over from the sample
    // before sends one wrong.
    const int chain = 70, rows = chain + 3;
    nt::Array proj = nt::dmat(rows, 1), thr = nt::dmat(rows, 1);
    nt::Array ch = nt::dmat(rows, 2), dirs = nt::dmat(chain, chain);
    for (int n = 1; n <= chain; ++n) {
        proj.pr()[n - 1] = n;
        ch.pr()[n - 1] = chain + 1;
        ch.pr()[n - 1 + rows] = n < chain ? n + 1 : chain + 3;
        dirs.pr()[(n - 1) + (n - 1) * chain] = 1;
    }
    proj.pr()[chain + 2] = 1;
    ch.pr()[chain + 2] = ch.pr()[chain + 2 + rows] = chain + 2;
    for (size_t N : {size_t(2), size_t(16), size_t(19)}) {
        nt::Array X = nt::dmat(chain, N), mean = nt::dmat(chain, 1);
        for (size_t s = 0; s < N; ++s)
            for (int i = 0; i < chain; ++i)
                X.pr()[i + s * chain] = i == chain - 1 && (s / 8 + s) % 2 == 1 ? -1 : 1;
        nt::Result r = eval(proj, thr, ch, X, dirs, mean);
        ASSERT_TRUE(r.ok) << r.message;
        const std::vector<double> want = reference(proj, thr, ch, X, dirs, mean);
        EXPECT_EQ(r.out[0].values(), want) << "chain, N " << N;
        EXPECT_NE(std::count(want.begin(), want.end(), double(chain + 1)), 0);
    }
}

TEST(ProjectionTreeEval, EveryLaneComparesTheChainsBits)
{
    // One inner node whose threshold is sample s's projection, summed as
    // defined: s goes left (a tie), and right once the threshold is one step
    // lower. A projection summed in another order or grouping differs in the
    // last bits for some s and goes the other way. D runs over lengths that
    // end in each of the lanes' partial rounds; N puts samples in every lane
    // and in lanes taken again.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1, 1);
    nt::Array proj = nt::dcol({2, 0, 0}), ch = nt::dmat(3, 2, {2, 0, 0, 3, 0, 0});
    for (int D : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 23, 64, 67}) {
        const size_t N = 11;
        nt::Array X = nt::dmat(D, N), dirs = nt::dmat(D, 2), mean = nt::dmat(D, 1);
        for (size_t e = 0; e < X.numel(); ++e) X.pr()[e] = u(gen);
        for (size_t e = 0; e < dirs.numel(); ++e) dirs.pr()[e] = u(gen);
        for (int i = 0; i < D; ++i) mean.pr()[i] = 0.1 * u(gen);
        for (size_t s = 0; s < N; ++s) {
            double v = 0.0;
            for (int i = 0; i < D; ++i) v = v + (X[i + s * D] - mean[i]) * dirs[D + i];
            for (const double t : {v, std::nextafter(v, -HUGE_VAL)}) {
                nt::Array thr = nt::dcol({t, 0, 0});
                nt::Result r = eval(proj, thr, ch, X, dirs, mean);
                ASSERT_TRUE(r.ok) << r.message;
                EXPECT_EQ(r.out[0].values()[s], t == v ? 2.0 : 3.0) << "D " << D << " sample " << s;
            }
        }
    }
}

TEST(ProjectionTreeEval, NaNProjectionsGoLeft)
{
    nt::Array proj = nt::dcol({1, 0, 0}), thr = nt::dcol({-5, 0, 0});
    nt::Array ch = nt::dmat(3, 2, {2, 0, 0, 3, 0, 0});
    nt::Array X = nt::dmat(1, 2, {nan, 1}), dirs = nt::dmat(1, 1, {1}), mean = nt::dscalar(0);
    nt::Result r = eval(proj, thr, ch, X, dirs, mean);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.out[0].values(), (std::vector<double>{2, 3}));
}

TEST(ProjectionTreeEval, UnreachedNodesAndSharedChildrenAreFine)
{
    // Node 4 is junk but unreachable; nodes 2 and 3 share leaf 5 (not a cycle).
    nt::Array proj = nt::dcol({1, 1, 1, 99, 0, 0}), thr = nt::dcol({0, 1, -1, 0, 0, 0});
    nt::Array ch = nt::dmat(6, 2, {2, 5, 6, -7, 0, 0, 3, 6, 5, nan, 0, 0});
    nt::Array X = nt::dmat(1, 4, {-2, 0.5, 3, -0.5}), dirs = nt::dmat(1, 1, {1}),
              mean = nt::dscalar(0);
    nt::Result r = eval(proj, thr, ch, X, dirs, mean);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.out[0].values(), reference(proj, thr, ch, X, dirs, mean));
    EXPECT_EQ(r.out[0].values(), (std::vector<double>{5, 5, 5, 5}));
}

TEST(ProjectionTreeEval, RefusedInputCreatesNothing)
{
    nt::Module m("projection_tree_eval");
    nt::Array proj = nt::dcol({1, 2, 0, 0, 0}), thr = nt::dcol({0, 0, 0, 0, 0});
    nt::Array ch = nt::dmat(5, 2, {2, 4, 0, 0, 0, 3, 5, 0, 0, 0});
    nt::Array X = nt::dmat(3, 4), dirs = nt::dmat(3, 2), mean = nt::dmat(3, 1);
    nt::Array dir_big = nt::dcol({1, 3, 0, 0, 0}), dir_neg = nt::dcol({1, -1, 0, 0, 0}),
              dir_nan = nt::dcol({nan, 2, 0, 0, 0});
    nt::Array ch_zero = nt::dmat(5, 2, {2, 0, 0, 0, 0, 3, 5, 0, 0, 0});
    nt::Array ch_big = nt::dmat(5, 2, {2, 4, 0, 0, 0, 3, 6, 0, 0, 0});
    nt::Array ch_nan = nt::dmat(5, 2, {2, 4, 0, 0, 0, nan, 5, 0, 0, 0});
    nt::Array ch_cycle = nt::dmat(5, 2, {2, 4, 0, 0, 0, 3, 1, 0, 0, 0});
    nt::Array ch_self = nt::dmat(5, 2, {1, 4, 0, 0, 0, 3, 5, 0, 0, 0});
    nt::Array ch_short = nt::dmat(4, 2, {2, 4, 0, 0, 3, 5, 0, 0});   // node 5 beyond the rows
    nt::Array ch_one = nt::dmat(5, 1, {2, 4, 0, 0, 0});
    nt::Array thr_short = nt::dcol({0, 0, 0, 0});
    nt::Array dirs_rows = nt::dmat(2, 2), mean_short = nt::dmat(2, 1), empty = nt::dmat(0, 1);
    nt::Array i32 = nt::make(mxINT32_CLASS, {5, 1});
    const std::vector<nt::Refusal> cases = {
        {1, {proj, thr, ch, X, dirs}, "nargin", "needs 6 arguments"},
        {2, {proj, thr, ch, X, dirs, mean}, "nargout", "at most 1 result"},
        {1, {i32, thr, ch, X, dirs, mean}, "argClass", "argument 1 (node_projection)"},
        {1, {proj, thr, ch, X, i32, mean}, "argClass", "argument 5 (directions)"},
        {1, {dir_big, thr, ch, X, dirs, mean}, "indexRange", "element 2 is 3; an inner node's direction must lie in 1..2"},
        {1, {dir_neg, thr, ch, X, dirs, mean}, "indexRange", "element 2 is -1"},
        {1, {dir_nan, thr, ch, X, dirs, mean}, "indexRange", "element 1 is nan"},
        {1, {proj, thr, ch_zero, X, dirs, mean}, "indexRange", "element (2,1) is 0; a child must lie in 1..5"},
        {1, {proj, thr, ch_big, X, dirs, mean}, "indexRange", "element (2,2) is 6"},
        {1, {proj, thr, ch_nan, X, dirs, mean}, "indexRange", "element (1,2) is nan"},
        {1, {proj, thr, ch_cycle, X, dirs, mean}, "cycle", "element (2,2) is 1"},
        {1, {proj, thr, ch_self, X, dirs, mean}, "cycle", "element (1,1) is 1"},
        {1, {proj, thr, ch_short, X, dirs, mean}, "indexRange", "must lie in 1..4"},
        {1, {proj, thr_short, ch, X, dirs, mean}, "indexRange", "must lie in 1..4"},
        {1, {proj, thr, ch_one, X, dirs, mean}, "argShape", "argument 3 (node_children) needs at least 2 columns"},
        {1, {proj, thr, ch, X, dirs_rows, mean}, "argShape", "argument 5 (directions) needs 3 rows"},
        {1, {proj, thr, ch, X, dirs, mean_short}, "argSize", "argument 6 (mean) needs at least 3"},
        {1, {empty, thr, ch, X, dirs, mean}, "argSize", "argument 1 (node_projection)"},
    };
    nt::expect_refusals("projection_tree_eval", cases);
    EXPECT_TRUE(m.call(1, {proj, thr, ch, X, dirs, mean}).ok);
}

TEST(ProjectionTreeEval, AllocationFailureIsReportedAsOutOfMemory)
{
    nt::Array proj = nt::dcol({1, 0, 0}), thr = nt::dcol({0, 0, 0});
    nt::Array ch = nt::dmat(3, 2, {2, 0, 0, 3, 0, 0});
    nt::Array X = nt::dmat(1, 3), dirs = nt::dmat(1, 1, {1}), mean = nt::dscalar(0);
    const long alive = nh_arrays_alive();
    nh_fail_array_creation_at(1);
    nt::Result r = eval(proj, thr, ch, X, dirs, mean);
    nh_fail_array_creation_at(0);
    EXPECT_EQ(r.id, "nanomex:outOfMemory");
    EXPECT_EQ(nh_arrays_alive(), alive);
}

} // namespace
