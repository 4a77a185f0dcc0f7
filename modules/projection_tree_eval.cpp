// leaves = projection_tree_eval(node_projection, node_threshold,
// node_children, samples, directions, mean): sends every column of samples
// down a tree of linear projections and returns, per column, the index of
// the leaf it reaches (1 x N).
//
// Node n (from 1) tests direction p = node_projection(n) (0: a leaf). The
// centred sample's projection v = sum_i (samples(i) - mean(i))*directions(i, p),
// summed over i in increasing order, sends it to node_children(n, 1) when
// v <= node_threshold(n) and to node_children(n, 2) otherwise. Node entries
// are doubles read by truncation toward zero. When reachable nodes share a
// direction, each sample keeps a cache of the projections it has computed
// (0.0 standing for "not yet"), so nodes on one path that share a direction
// compute it once.
//
// The call runs in three steps. The check walks the tree's reachable
// structure before anything is created, so that the descent never leaves the
// arrays and always ends at a leaf. The plan gives each reachable inner node a
// record of its own: direction, threshold, cache slot and children. The
// descent sends eight samples down side by side, each lane taking the next
// sample when its own reaches a leaf: a projection is a serial chain of
// additions, but the chains of different samples are independent and
// overlap, four lanes to a vector. The working storage follows the reachable
// tree and D, never the number of directions or of samples.
#include "gateway.h"
#include "simd.h"   // simd::v4d, simd::transpose4, NANOMEX_DISPATCH

#include <algorithm>
#include <cstddef>

namespace {

// ---- The tree as the caller gives it

// Node n (from 1): direction projection[n-1], threshold threshold[n-1],
// children children[n-1] (v <= threshold) and children[n-1 + stride].
struct Tree {
    const double* projection;
    const double* threshold;
    const double* children;
    std::ptrdiff_t stride;   // the rows of node_children
};

// Truncation toward zero of a node entry that is known to be in range.
inline std::ptrdiff_t index_of(double v) { return static_cast<std::ptrdiff_t>(v); }

// A node_projection entry that truncates to 0 marks a leaf.
inline bool is_leaf(double p) { return p > -1.0 && p < 1.0; }

// ---- Check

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
TreeFault walk_tree(const Tree& t, long long nodes, long long K)
{
    TreeFault f;
    // Working storage: 12 bytes per node the arrays describe (3/4 of
    // what node_children alone holds for them), released before the call
    // goes on. state: 0 not seen, 1 on the current path, 2 finished.
    nanoMat<int> state(static_cast<int>(nodes), 1, 0);
    // The path: node and the next child side to follow.
    nanoMat<int> path(static_cast<int>(nodes), 2);
    long long depth = 0;
    auto enter = [&](long long n) -> bool {   // n is 1-based and in range
        const double p = t.projection[n - 1];
        if (is_leaf(p)) {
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
        const double c = t.children[(n - 1) + side * t.stride];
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

// ---- Plan

// One reachable inner node as the descent reads it.
struct InnerNode {
    double threshold;
    int direction;   // its column of directions, from 0
    int slot;        // its cache entry, shared by every inner node of the same direction
    int next[2];     // for v <= threshold and v > threshold: an inner node's number
                     // (>= 0) or minus the leaf's node index (< 0)
};

// Numbers the inner nodes reachable from node 1 (an inner node) 0, 1, ... in
// the order a breadth-first walk meets them: number[n-1] becomes the number
// of node n, order[k] the node (from 1) numbered k. Returns how many there are.
int number_inner_nodes(const Tree& t, int* number, int* order)
{
    int R = 0;
    number[0] = 0;
    order[R++] = 1;
    for (int head = 0; head < R; ++head) {   // order[] is the queue
        const std::ptrdiff_t n = order[head];
        for (std::ptrdiff_t side = 0; side < 2; ++side) {
            const std::ptrdiff_t c = index_of(t.children[(n - 1) + side * t.stride]);
            if (!is_leaf(t.projection[c - 1]) && number[c - 1] < 0) {
                number[c - 1] = R;
                order[R++] = static_cast<int>(c);
            }
        }
    }
    return R;
}

// Fills the records of the R numbered inner nodes and gives each distinct
// direction a cache slot: the records in order of their directions, a new
// slot at each change. Returns the number of slots.
int describe_inner_nodes(const Tree& t, const int* number, const int* order, int R,
                         InnerNode* inner)
{
    for (int k = 0; k < R; ++k) {
        const std::ptrdiff_t n = order[k];
        InnerNode& r = inner[k];
        r.threshold = t.threshold[n - 1];
        r.direction = static_cast<int>(index_of(t.projection[n - 1]) - 1);
        for (std::ptrdiff_t side = 0; side < 2; ++side) {
            const std::ptrdiff_t c = index_of(t.children[(n - 1) + side * t.stride]);
            r.next[side] = is_leaf(t.projection[c - 1]) ? static_cast<int>(-c) : number[c - 1];
        }
    }
    nanoMat<int> by_direction(R, 1);
    for (int k = 0; k < R; ++k) by_direction.data[k] = k;
    std::sort(by_direction.data, by_direction.data + R,
              [&](int a, int b) { return inner[a].direction < inner[b].direction; });
    int S = 0;
    for (int e = 0; e < R; ++e) {
        InnerNode& r = inner[by_direction.data[e]];
        if (e > 0 && r.direction != inner[by_direction.data[e - 1]].direction) ++S;
        r.slot = S;
    }
    return S + 1;
}

// The reachable part of a tree that has passed walk_tree and whose root is an
// inner node, so that every entry met is in range. Storage: 8 bytes per node
// the arrays describe (the numbering) and 24 per reachable inner node (the
// records; 4 more while the slots are given). The members are built in the
// order they are declared, each from the ones before.
struct Plan {
    nanoMat<int> number;       // per node the arrays describe: its inner number, or -1
    nanoMat<int> order;        // per inner number: the node (from 1)
    const int inner_count;     // R; the root is inner node 0
    nanoMat<InnerNode> inner;  // the R records
    const int slots;           // distinct directions among the R
    const double* directions;
    const std::ptrdiff_t D;

    Plan(const Tree& t, int nodes, const double* dirs, std::ptrdiff_t rows)
        : number(nodes, 1, -1), order(nodes, 1),
          inner_count(number_inner_nodes(t, number.data, order.data)), inner(inner_count, 1),
          slots(describe_inner_nodes(t, number.data, order.data, inner_count, inner.data)),
          directions(dirs), D(rows)
    {
    }
};

// ---- Descent

constexpr int lanes = 8;          // samples descending side by side
constexpr int touched_cap = 64;   // cache entries a lane lists for resetting

// The descent's working storage. centred: D x lanes doubles, element i of
// lane g's centred sample at centred[i*lanes + g]. When inner nodes share
// directions, cache: lanes rows of plan.slots entries (all 0.0 on entry and
// again on return), and touched: lanes lists of touched_cap entries, the
// cache entries a lane set, so that only those are reset when its sample is
// done. Otherwise no path names a direction twice, nothing computed would
// ever be looked up again, and both are null.
struct Scratch {
    double* centred;
    double* cache;
    int* touched;
};

// acc += the products of steps i..i+3 of four lanes, in step order: c is
// the centred block at step i offset to the first of the four lanes, d
// their directions. Each direction is read four elements at a time and the
// 4 x 4 block transposed, so that one vector holds element i+j of the four.
__attribute__((always_inline)) inline void step4(simd::v4d& acc, const double* c,
                                                 const double* const* d, std::ptrdiff_t i)
{
    using simd::v4d;
    v4d e0 = NANOMEX_LOAD4(d[0] + i), e1 = NANOMEX_LOAD4(d[1] + i);
    v4d e2 = NANOMEX_LOAD4(d[2] + i), e3 = NANOMEX_LOAD4(d[3] + i);
    simd::transpose4(e0, e1, e2, e3);
    acc = acc + NANOMEX_LOAD4(c) * e0;
    acc = acc + NANOMEX_LOAD4(c + lanes) * e1;
    acc = acc + NANOMEX_LOAD4(c + 2 * lanes) * e2;
    acc = acc + NANOMEX_LOAD4(c + 3 * lanes) * e3;
}

// acc += the product of step i of four lanes (c and d as for step4).
__attribute__((always_inline)) inline void step1(simd::v4d& acc, const double* c,
                                                 const double* const* d, std::ptrdiff_t i)
{
    const simd::v4d e = {d[0][i], d[1][i], d[2][i], d[3][i]};
    acc = acc + NANOMEX_LOAD4(c) * e;
}

// v[g] = the projection of lane g's centred sample on dir[g], a chain over i
// in increasing order from 0.0, for the eight lanes at once: lanes 0..3 in
// one vector, 4..7 in another. Every lane takes its own additions in its own
// order. The baseline copy keeps a four-double vector in memory, so each
// round's reload of an accumulator waits for its store: two named
// accumulators rather than an array, and eight steps a round where D allows,
// keep those waits few.
__attribute__((always_inline)) inline void project_lanes(const double* c, std::ptrdiff_t D,
                                                         const double* const* dir, double* v)
{
    static_assert(lanes == 8, "two vectors of four lanes");
    simd::v4d low = NANOMEX_SPLAT4(0.0), high = NANOMEX_SPLAT4(0.0);
    std::ptrdiff_t i = 0;
    for (; i + 7 < D; i += 8, c += 8 * lanes) {
        step4(low, c, dir, i);
        step4(high, c + 4, dir + 4, i);
        step4(low, c + 4 * lanes, dir, i + 4);
        step4(high, c + 4 * lanes + 4, dir + 4, i + 4);
    }
    for (; i + 3 < D; i += 4, c += 4 * lanes) {
        step4(low, c, dir, i);
        step4(high, c + 4, dir + 4, i);
    }
    for (; i < D; ++i, c += lanes) {
        step1(low, c, dir, i);
        step1(high, c + 4, dir + 4, i);
    }
    NANOMEX_STORE4(v, low);
    NANOMEX_STORE4(v + 4, high);
}

// Sends samples 0..N-1 down the plan, lanes at a time: each lane takes the
// next sample as soon as its own has reached a leaf, and leaves[n] becomes
// the leaf sample n reaches. Cached: whether s has a cache.
template <bool Cached>
__attribute__((always_inline)) inline void descend_lanes(const Plan& plan, const Scratch& s,
                                                         const double* samples,
                                                         const double* mean, std::ptrdiff_t N,
                                                         double* leaves)
{
    const std::ptrdiff_t D = plan.D, S = plan.slots;
    const InnerNode* inner = plan.inner.data;
    double* const centred = s.centred;
    double* const cache = s.cache;
    int* const touched = s.touched;
    std::ptrdiff_t sample[lanes];
    int node[lanes];
    std::ptrdiff_t ntouched[lanes];
    bool active[lanes];
    std::ptrdiff_t next = 0;
    int live = 0;
    auto start = [&](int g) {
        active[g] = next < N;
        if (!active[g]) return;
        sample[g] = next++;
        node[g] = 0;
        ntouched[g] = 0;
        const double* x = samples + sample[g] * D;
        for (std::ptrdiff_t i = 0; i < D; ++i) centred[i * lanes + g] = x[i] - mean[i];
    };
    for (int g = 0; g < lanes; ++g) {
        start(g);
        live += active[g];
    }
    while (live > 0) {
        // A lane with no sample left reads the root's direction and, where
        // there is a cache, a value that asks for no projection.
        const double* dir[lanes];
        double v[lanes];
        bool need = false;
        for (int g = 0; g < lanes; ++g) {
            const InnerNode& r = inner[active[g] ? node[g] : 0];
            dir[g] = plan.directions + r.direction * D;
            v[g] = !Cached ? 0.0 : active[g] ? cache[g * S + r.slot] : 1.0;
            need = need || v[g] == 0.0;
        }
        double w[lanes];
        if (need) project_lanes(centred, D, dir, w);
        for (int g = 0; g < lanes; ++g) {
            if (!active[g]) continue;
            const InnerNode& r = inner[node[g]];
            if (!Cached) {
                v[g] = w[g];
            } else if (v[g] == 0.0) {
                // Not yet computed for this sample (or computed as 0.0, which
                // reads the same and gives the same value again).
                v[g] = w[g];
                cache[g * S + r.slot] = w[g];
                if (w[g] != 0.0) {
                    if (ntouched[g] < touched_cap) touched[g * touched_cap + ntouched[g]] = r.slot;
                    ++ntouched[g];   // beyond touched_cap the whole row is reset
                }
            }
            const int c = r.next[v[g] > r.threshold ? 1 : 0];
            if (c >= 0) {
                node[g] = c;
                continue;
            }
            leaves[sample[g]] = static_cast<double>(-static_cast<long long>(c));
            if (Cached) {
                double* row = cache + g * S;
                if (ntouched[g] > touched_cap) {
                    for (std::ptrdiff_t e = 0; e < S; ++e) row[e] = 0.0;
                } else {
                    for (std::ptrdiff_t e = 0; e < ntouched[g]; ++e)
                        row[touched[g * touched_cap + e]] = 0.0;
                }
            }
            start(g);
            live -= !active[g];
        }
    }
}

__attribute__((always_inline)) inline void descend_kernel(const Plan& plan, const Scratch& s,
                                                          const double* samples,
                                                          const double* mean, std::ptrdiff_t N,
                                                          double* leaves)
{
    if (s.cache)
        descend_lanes<true>(plan, s, samples, mean, N, leaves);
    else
        descend_lanes<false>(plan, s, samples, mean, N, leaves);
}

NANOMEX_DISPATCH(descend, descend_kernel,
                 (const Plan& plan, const Scratch& s, const double* samples, const double* mean,
                  std::ptrdiff_t N, double* leaves),
                 (plan, s, samples, mean, N, leaves))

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
    const Tree shape{static_cast<const double*>(mxGetData(g.arg(1))),
                     static_cast<const double*>(mxGetData(g.arg(2))),
                     static_cast<const double*>(mxGetData(g.arg(3))),
                     static_cast<std::ptrdiff_t>(Mn)};
    const bool inner_root = !is_leaf(shape.projection[0]);
    if (inner_root) {
        g.atLeastColumns(3, "node_children", 2, "children for value <= threshold and > threshold");
    }
    if (nodes < 1)
        g.fail(g.elements(2) < 1 ? 2 : 3, g.elements(2) < 1 ? "node_threshold" : "node_children",
               "argSize", "must describe the root node: node_projection, node_threshold and the "
               "rows of node_children each need at least 1 entry");
    if (nodes > nanomex_max_extent) nodes = nanomex_max_extent;

    TreeFault fault;
    run(g, [&] { fault = walk_tree(shape, nodes, K); });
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
        if (!inner_root) {   // a single leaf: nothing to project
            for (std::ptrdiff_t n = 0; n < N; ++n) leaves.data[n] = 1.0;
            return;
        }
        // Working storage, in proportion to the tree and to D, never to K
        // or N: the plan, and per lane D doubles (centred sample) and, when
        // directions are shared, S doubles and touched_cap ints (cache;
        // S <= min(K, reachable inner nodes)).
        const Tree tree{node_projection.data, node_threshold.data, node_children.data,
                        node_children.M};
        const Plan plan(tree, static_cast<int>(nodes), directions.data,
                        static_cast<std::ptrdiff_t>(D));
        nanoMat<double> centred(static_cast<int>(D), lanes, 0.0);
        if (plan.slots == plan.inner_count) {
            descend(plan, Scratch{centred.data, nullptr, nullptr}, samples.data, mean.data, N,
                    leaves.data);
            return;
        }
        nanoMat<double> cache(plan.slots, lanes, 0.0);
        nanoMat<int> touched(touched_cap, lanes);
        descend(plan, Scratch{centred.data, cache.data, touched.data}, samples.data, mean.data, N,
                leaves.data);
    });
}
