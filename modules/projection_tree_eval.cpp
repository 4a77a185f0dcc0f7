// leaves = projection_tree_eval(node_projection, node_threshold,
// node_children, samples, directions, mean): sends every column of samples
// down a tree of linear projections and returns, per column, the index of
// the leaf it reaches (1 x N).
//
// Node n (from 1) tests direction p = node_projection(n) (0: a leaf). The
// centred sample's projection v = sum_i (samples(i) - mean(i))*directions(i, p),
// summed over i in increasing order, sends it to node_children(n, 1) when
// v <= node_threshold(n) and to node_children(n, 2) otherwise. Node entries
// are doubles read by truncation toward zero. Each sample keeps a cache of
// the projections it has computed (0.0 standing for "not yet"), so nodes on
// one path that share a direction compute it once.
//
// The tree's reachable structure is checked before anything is created, so
// the descent itself never leaves the arrays and always ends at a leaf.
#include "gateway.h"

#include <cstddef>

namespace {

// Truncation toward zero of a node entry that is known to be in range.
inline std::ptrdiff_t index_of(double v) { return static_cast<std::ptrdiff_t>(v); }

// The first breach found by the structure walk, if any.
struct TreeFault {
    enum Kind { none, child, direction, cycle } kind = none;
    long long node = 0;     // the node whose entry is at fault (1-based)
    long long side = 0;     // the child column (1 or 2), for child faults
    double value = 0;       // the offending entry
};

// Walks every node reachable from node 1 once, depth first, through both
// children of every inner node. A node met again while it is on the current
// path closes a cycle. nodes: how many nodes the three arrays can describe.
TreeFault walk_tree(const double* proj, const double* children, long long Mn, long long nodes,
                    long long K)
{
    TreeFault f;
    // state: 0 not seen, 1 on the current path, 2 finished.
    nanoMat<int> state(static_cast<int>(nodes), 1, 0);
    // The path: node and the next child side to follow.
    nanoMat<int> path(static_cast<int>(nodes), 2);
    long long depth = 0;
    auto enter = [&](long long n) -> bool {   // n is 1-based and in range
        const double p = proj[n - 1];
        if (p > -1.0 && p < 1.0) {             // truncates to 0: a leaf
            state.data[n - 1] = 2;
            return true;
        }
        if (!(p >= 1.0 && p < static_cast<double>(K) + 1.0)) {
            f.kind = TreeFault::direction;
            f.node = n;
            f.value = p;
            return false;
        }
        state.data[n - 1] = 1;
        path.data[depth] = static_cast<int>(n);
        path.data[depth + nodes] = 0;
        ++depth;
        return true;
    };
    if (!enter(1)) return f;
    while (depth > 0) {
        const long long n = path.data[depth - 1];
        int& side = path.data[depth - 1 + nodes];
        if (side == 2) {
            state.data[n - 1] = 2;
            --depth;
            continue;
        }
        const double c = children[(n - 1) + side * Mn];
        ++side;
        if (!(c >= 1.0 && c < static_cast<double>(nodes) + 1.0)) {
            f.kind = TreeFault::child;
            f.node = n;
            f.side = side;
            f.value = c;
            return f;
        }
        const long long m = index_of(c);
        if (state.data[m - 1] == 1) {
            f.kind = TreeFault::cycle;
            f.node = n;
            f.side = side;
            f.value = c;
            return f;
        }
        if (state.data[m - 1] == 0 && !enter(m)) return f;
    }
    return f;
}

// The projection of the centred samples of lanes 0..G-1 on their
// directions, each summed over i in increasing order from 0.0.
template <int G>
__attribute__((always_inline)) inline void project(const double* centred, std::ptrdiff_t D,
                                                   const double* const* dir, double* v)
{
    double acc[G];
    for (int g = 0; g < G; ++g) acc[g] = 0.0;
    for (std::ptrdiff_t i = 0; i < D; ++i)
        for (int g = 0; g < G; ++g) acc[g] = acc[g] + centred[g * D + i] * dir[g][i];
    for (int g = 0; g < G; ++g) v[g] = acc[g];
}

constexpr int lanes = 8;   // samples descending side by side

struct Tree {
    const double* proj;
    const double* thr;
    const double* children;
    std::ptrdiff_t Mn;
    const double* directions;
    std::ptrdiff_t D, K;
};

// Descends the samples s0 .. s0+G-1 together. cache holds G rows of K
// entries, all 0.0 on entry and again on return; touched lists, per lane,
// the entries set so that only those are reset.
template <int G>
__attribute__((always_inline)) inline void descend(const Tree& t, const double* samples,
                                                   const double* mean, std::ptrdiff_t s0,
                                                   double* centred, double* cache, int* touched,
                                                   std::ptrdiff_t depth_cap, double* leaves)
{
    const std::ptrdiff_t D = t.D, K = t.K;
    for (int g = 0; g < G; ++g) {
        const double* x = samples + (s0 + g) * D;
        for (std::ptrdiff_t i = 0; i < D; ++i) centred[g * D + i] = x[i] - mean[i];
    }
    std::ptrdiff_t node[G];
    std::ptrdiff_t ntouched[G];
    bool active[G];
    int live = 0;
    for (int g = 0; g < G; ++g) {
        node[g] = 1;
        ntouched[g] = 0;
        active[g] = index_of(t.proj[0]) != 0;
        live += active[g];
    }
    while (live > 0) {
        std::ptrdiff_t p[G];
        const double* dir[G];
        double v[G];
        bool need = false;
        for (int g = 0; g < G; ++g) {
            p[g] = active[g] ? index_of(t.proj[node[g] - 1]) : 1;
            dir[g] = t.directions + (p[g] - 1) * D;
            v[g] = active[g] ? cache[g * K + p[g] - 1] : 1.0;
            need = need || v[g] == 0.0;
        }
        if (need) {
            double w[G];
            project<G>(centred, D, dir, w);
            for (int g = 0; g < G; ++g)
                if (active[g] && v[g] == 0.0) {
                    // The entry was 0.0 (that is why v was): a nonzero value
                    // makes it one to reset after this sample.
                    v[g] = w[g];
                    cache[g * K + p[g] - 1] = w[g];
                    if (w[g] != 0.0) {
                        if (ntouched[g] < depth_cap)
                            touched[g * depth_cap + ntouched[g]] = static_cast<int>(p[g] - 1);
                        ++ntouched[g];   // beyond depth_cap the whole row is reset
                    }
                }
        }
        for (int g = 0; g < G; ++g) {
            if (!active[g]) continue;
            const std::ptrdiff_t n = node[g];
            const std::ptrdiff_t side = v[g] > t.thr[n - 1] ? 1 : 0;
            node[g] = index_of(t.children[(n - 1) + side * t.Mn]);
            if (index_of(t.proj[node[g] - 1]) == 0) {
                active[g] = false;
                --live;
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        leaves[s0 + g] = static_cast<double>(node[g]);
        double* c = cache + g * K;
        if (ntouched[g] > depth_cap) {
            for (std::ptrdiff_t e = 0; e < K; ++e) c[e] = 0.0;
        } else {
            for (std::ptrdiff_t e = 0; e < ntouched[g]; ++e) c[touched[g * depth_cap + e]] = 0.0;
        }
    }
}

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("projection_tree_eval", nlhs, nrhs, prhs);
    g.results(1);
    g.arguments(6, "node_projection, node_threshold, node_children, samples, directions, mean");
    g.realDouble(1, "node_projection");
    g.realDouble(2, "node_threshold");
    g.realDouble(3, "node_children");
    g.realDouble(4, "samples");
    g.realDouble(5, "directions");
    g.realDouble(6, "mean");
    const long long D = g.rows(4), N = g.columns(4), K = g.columns(5), Mn = g.rows(3);
    if (K > 0) g.rowsEqual(5, "directions", D, "one per row of samples");
    g.atLeastElements(6, "mean", D, "one per row of samples");
    g.atLeastElements(1, "node_projection", 1, "the root node");

    // How many nodes the three arrays can describe.
    long long nodes = g.elements(1);
    if (g.elements(2) < nodes) nodes = g.elements(2);
    if (Mn < nodes) nodes = Mn;
    const double* proj = static_cast<const double*>(mxGetData(g.arg(1)));
    const bool inner_root = !(proj[0] > -1.0 && proj[0] < 1.0);
    if (inner_root) {
        g.atLeastColumns(3, "node_children", 2, "children for value <= threshold and > threshold");
    }
    if (nodes < 1)
        g.fail(g.elements(2) < 1 ? 2 : 3, g.elements(2) < 1 ? "node_threshold" : "node_children",
               "argSize", "must describe the root node: node_projection, node_threshold and the "
               "rows of node_children each need at least 1 entry");
    if (nodes > 2147483647LL) nodes = 2147483647LL;

    TreeFault fault;
    run(g, [&] {
        fault = walk_tree(proj, static_cast<const double*>(mxGetData(g.arg(3))), Mn, nodes, K);
    });
    switch (fault.kind) {
    case TreeFault::direction:
        g.fail(1, "node_projection", "indexRange",
               "element %lld is %g; an inner node's direction must lie in 1..%lld (the columns "
               "of directions), a leaf is 0",
               fault.node, fault.value, K);
    case TreeFault::child:
        g.fail(3, "node_children", "indexRange",
               "element (%lld,%lld) is %g; a child must lie in 1..%lld (the nodes that "
               "node_projection, node_threshold and node_children describe)",
               fault.node, fault.side, fault.value, nodes);
    case TreeFault::cycle:
        g.fail(3, "node_children", "cycle",
               "element (%lld,%lld) is %g, a node already on the path from the root to node "
               "%lld: the descent would never end",
               fault.node, fault.side, fault.value, fault.node);
    case TreeFault::none:
        break;
    }
    plhs[0] = g.createDouble(1, N);

    run(g, [&] {
        nanoMat<double> node_projection(prhs[0]);
        nanoMat<double> node_threshold(prhs[1]);
        nanoMat<double> node_children(prhs[2]);
        nanoMat<double> samples(prhs[3]);
        nanoMat<double> directions(prhs[4]);
        nanoMat<double> mean(prhs[5]);
        nanoMat<double> leaves(plhs[0]);
        const int Dn = static_cast<int>(D), Kn = static_cast<int>(K);
        // Working storage: the centred samples and the projection caches of
        // the lanes, and per lane the list of cache entries it set.
        const int depth_cap = 64;
        nanoMat<double> centred(Dn, lanes, 0.0);
        nanoMat<double> cache(Kn, lanes, 0.0);
        nanoMat<int> touched(depth_cap, lanes);
        const Tree t{node_projection.data, node_threshold.data, node_children.data,
                     node_children.M,      directions.data,     D,
                     K};
        std::ptrdiff_t s0 = 0;
        for (; s0 + lanes <= N; s0 += lanes)
            descend<lanes>(t, samples.data, mean.data, s0, centred.data, cache.data,
                           touched.data, depth_cap, leaves.data);
        for (; s0 < N; ++s0)
            descend<1>(t, samples.data, mean.data, s0, centred.data, cache.data, touched.data,
                       depth_cap, leaves.data);
    });
}
