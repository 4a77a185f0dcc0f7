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
// The tree's reachable structure is checked before anything is created, so
// the descent itself never leaves the arrays and always ends at a leaf.
//
// Eight samples descend side by side, each lane taking the next sample when
// its own reaches a leaf: a projection is a serial chain of additions, but
// the chains of different samples are independent and overlap. The working
// storage follows the reachable tree and D, never the number of directions
// or of samples.
#include "gateway.h"
#include "simd.h"   // NANOMEX_AVX2, NANOMEX_HAVE_AVX2_PATH, cpu_has_avx2()

#include <algorithm>
#include <cstddef>
#if NANOMEX_HAVE_AVX2_PATH
#  include <immintrin.h>
#endif

namespace {

// Truncation toward zero of a node entry that is known to be in range.
inline std::ptrdiff_t index_of(double v) { return static_cast<std::ptrdiff_t>(v); }

// A node_projection entry that truncates to 0 marks a leaf.
inline bool is_leaf(double p) { return p > -1.0 && p < 1.0; }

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
    // Working storage: 12 bytes per node the arrays describe (3/4 of
    // what node_children alone holds for them), released before the call
    // goes on. state: 0 not seen, 1 on the current path, 2 finished.
    nanoMat<int> state(static_cast<int>(nodes), 1, 0);
    // The path: node and the next child side to follow.
    nanoMat<int> path(static_cast<int>(nodes), 2);
    long long depth = 0;
    auto enter = [&](long long n) -> bool {   // n is 1-based and in range
        const double p = proj[n - 1];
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

// The reachable part of the tree in the form the descent reads. Inner nodes
// are renumbered 0..R-1 in the order a breadth-first walk from the root meets
// them (the root is 0). For inner node k: threshold[k]; meta[4k] its
// direction (column, from 0); meta[4k+1] its cache slot, shared by every
// node that names the same direction; meta[4k+2] and meta[4k+3] its children
// for v <= threshold and v > threshold, an inner node's number (>= 0) or
// minus the leaf's node index (< 0).
struct Plan {
    const double* threshold;
    const int* meta;
    const double* directions;
    std::ptrdiff_t D;
    std::ptrdiff_t slots;   // distinct directions among the reachable inner nodes
};

// Numbers the inner nodes reachable from node 1 (an inner node): number[n-1]
// becomes the new number of node n, order[k] the node (from 1) numbered k.
// The tree has passed walk_tree, so every entry met is in range and the walk
// ends. Returns R.
std::ptrdiff_t number_inner_nodes(const double* proj, const double* children, std::ptrdiff_t Mn,
                                  int* number, int* order)
{
    std::ptrdiff_t R = 0;
    number[0] = 0;
    order[R++] = 1;
    for (std::ptrdiff_t head = 0; head < R; ++head) {   // order[] is the queue
        const std::ptrdiff_t n = order[head];
        for (std::ptrdiff_t side = 0; side < 2; ++side) {
            const std::ptrdiff_t c = index_of(children[(n - 1) + side * Mn]);
            if (!is_leaf(proj[c - 1]) && number[c - 1] < 0) {
                number[c - 1] = static_cast<int>(R);
                order[R++] = static_cast<int>(c);
            }
        }
    }
    return R;
}

// The projections of lanes 0..G-1 of the centred block (element i of lane g
// at centred[i*G + g]) on their directions, each a chain over i in
// increasing order from 0.0. The G chains are independent, so their
// additions overlap; the compiler packs pairs of lanes into SSE2 registers.
template <int G>
__attribute__((always_inline)) inline void project(const double* centred, std::ptrdiff_t D,
                                                   const double* const* dir, double* v)
{
    double acc[G];
    const double* d[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
        acc[g] = 0.0;
        d[g] = dir[g];
    }
    for (std::ptrdiff_t i = 0; i < D; ++i, centred += G) {
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) acc[g] = acc[g] + centred[g] * d[g][i];
    }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) v[g] = acc[g];
}

constexpr int lanes = 8;       // samples descending side by side

#if NANOMEX_HAVE_AVX2_PATH
// project<lanes> in 256-bit registers, lanes 4q..4q+3 in one: every lane's
// chain takes the same additions in the same order, so the bits are those
// of project<lanes>. Each direction is read four elements at a time and the
// 4 x 4 blocks are transposed, so that one load brings one element of each
// of four lanes' directions' next four.
NANOMEX_AVX2 __attribute__((noinline)) void project_avx2(const double* c, std::ptrdiff_t D,
                                                         const double* const* dir, double* v)
{
    constexpr int G = lanes, Q = lanes / 4;
    __m256d acc[Q];
    const double* d[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) d[g] = dir[g];
#pragma GCC unroll 16
    for (int q = 0; q < Q; ++q) acc[q] = _mm256_setzero_pd();
    std::ptrdiff_t i = 0;
    for (; i + 3 < D; i += 4, c += 4 * G) {
#pragma GCC unroll 16
        for (int q = 0; q < Q; ++q) {
            const __m256d r0 = _mm256_loadu_pd(d[4 * q] + i);
            const __m256d r1 = _mm256_loadu_pd(d[4 * q + 1] + i);
            const __m256d r2 = _mm256_loadu_pd(d[4 * q + 2] + i);
            const __m256d r3 = _mm256_loadu_pd(d[4 * q + 3] + i);
            const __m256d t0 = _mm256_unpacklo_pd(r0, r1);   // elements i and i+2
            const __m256d t1 = _mm256_unpackhi_pd(r0, r1);   // i+1 and i+3
            const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
            const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
            const __m256d e0 = _mm256_permute2f128_pd(t0, t2, 0x20);   // element i of 4 lanes
            const __m256d e1 = _mm256_permute2f128_pd(t1, t3, 0x20);
            const __m256d e2 = _mm256_permute2f128_pd(t0, t2, 0x31);
            const __m256d e3 = _mm256_permute2f128_pd(t1, t3, 0x31);
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(c + 4 * q), e0));
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(c + G + 4 * q), e1));
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(c + 2 * G + 4 * q), e2));
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(c + 3 * G + 4 * q), e3));
        }
    }
    for (; i < D; ++i, c += G) {
#pragma GCC unroll 16
        for (int q = 0; q < Q; ++q) {
            const __m256d e = _mm256_set_pd(d[4 * q + 3][i], d[4 * q + 2][i], d[4 * q + 1][i],
                                            d[4 * q][i]);
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(c + 4 * q), e));
        }
    }
#pragma GCC unroll 16
    for (int q = 0; q < Q; ++q) _mm256_storeu_pd(v + 4 * q, acc[q]);
}
#endif

constexpr int touched_cap = 64;   // cache entries a lane lists for resetting

// Sends samples 0..N-1 down the tree, G at a time: each lane takes the next
// sample as soon as its own has reached a leaf. centred holds D x G doubles,
// cache G rows of plan.slots entries (all 0.0 on entry and again on return),
// touched G lists of touched_cap entries: the cache entries a lane set, so
// that only those are reset when its sample is done. Cached = false: no
// path names a direction twice (every reachable inner node has a direction
// of its own), so nothing computed would ever be looked up again, and cache
// and touched are not used.
template <int G, bool Cached>
void descend_all(const Plan& t, const double* samples, const double* mean, std::ptrdiff_t N,
                 double* centred, double* cache, int* touched, double* leaves, bool avx2)
{
    (void)avx2;   // without AVX2 copies built
    const std::ptrdiff_t D = t.D, S = t.slots;
    std::ptrdiff_t sample[G];
    int node[G];
    std::ptrdiff_t ntouched[G];
    bool active[G];
    std::ptrdiff_t next = 0;
    int live = 0;
    auto start = [&](int g) {
        active[g] = next < N;
        if (!active[g]) return;
        sample[g] = next++;
        node[g] = 0;
        ntouched[g] = 0;
        const double* x = samples + sample[g] * D;
        for (std::ptrdiff_t i = 0; i < D; ++i) centred[i * G + g] = x[i] - mean[i];
    };
    for (int g = 0; g < G; ++g) {
        start(g);
        live += active[g];
    }
    while (live > 0) {
        const double* dir[G];
        double v[G];
        bool need = false;
        for (int g = 0; g < G; ++g) {
            const int* m = t.meta + 4 * static_cast<std::ptrdiff_t>(active[g] ? node[g] : 0);
            dir[g] = t.directions + m[0] * D;
            v[g] = !Cached ? 0.0 : active[g] ? cache[g * S + m[1]] : 1.0;
            need = need || v[g] == 0.0;
        }
        double w[G];
        if (need) {
#if NANOMEX_HAVE_AVX2_PATH
            if (G == lanes && avx2)
                project_avx2(centred, D, dir, w);
            else
#endif
                project<G>(centred, D, dir, w);
        }
        for (int g = 0; g < G; ++g) {
            if (!active[g]) continue;
            const std::ptrdiff_t k = node[g];
            const int* m = t.meta + 4 * k;
            if (!Cached) {
                v[g] = w[g];
            } else if (v[g] == 0.0) {
                // Not yet computed for this sample (or computed as 0.0, which
                // reads the same and gives the same value again).
                v[g] = w[g];
                cache[g * S + m[1]] = w[g];
                if (w[g] != 0.0) {
                    if (ntouched[g] < touched_cap) touched[g * touched_cap + ntouched[g]] = m[1];
                    ++ntouched[g];   // beyond touched_cap the whole row is reset
                }
            }
            const int c = m[2 + (v[g] > t.threshold[k] ? 1 : 0)];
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
    const bool inner_root = !is_leaf(proj[0]);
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
        if (!inner_root) {   // a single leaf: nothing to project
            for (std::ptrdiff_t n = 0; n < N; ++n) leaves.data[n] = 1.0;
            return;
        }
        // Working storage, in proportion to the tree and to D, never to K
        // or N: 8 bytes per node the arrays describe (numbering), 28 bytes
        // per reachable inner node (plan, slots), and per lane D doubles
        // (centred sample) and, when directions are shared, S doubles and
        // touched_cap ints (cache; S <= min(K, reachable inner nodes)).
        const int nn = static_cast<int>(nodes);
        nanoMat<int> number(nn, 1, -1);
        nanoMat<int> order(nn, 1);
        const std::ptrdiff_t stride = node_children.M;
        const int R = static_cast<int>(
            number_inner_nodes(node_projection.data, node_children.data, stride, number.data,
                               order.data));
        nanoMat<double> threshold(R, 1);
        nanoMat<int> meta(4, R);
        for (std::ptrdiff_t k = 0; k < R; ++k) {
            const std::ptrdiff_t n = order.data[k];
            int* m = meta.data + 4 * k;
            threshold.data[k] = node_threshold.data[n - 1];
            m[0] = static_cast<int>(index_of(node_projection.data[n - 1]) - 1);
            for (std::ptrdiff_t side = 0; side < 2; ++side) {
                const std::ptrdiff_t c = index_of(node_children.data[(n - 1) + side * stride]);
                m[2 + side] = is_leaf(node_projection.data[c - 1]) ? static_cast<int>(-c)
                                                                   : number.data[c - 1];
            }
        }
        // One cache slot per distinct direction: the inner nodes in order of
        // their directions, a new slot at each change.
        nanoMat<int> by_direction(R, 1);
        for (int k = 0; k < R; ++k) by_direction.data[k] = k;
        std::sort(by_direction.data, by_direction.data + R, [&](int a, int b) {
            return meta.data[4 * a] < meta.data[4 * b];
        });
        int S = 0;
        for (int e = 0; e < R; ++e) {
            const int k = by_direction.data[e];
            if (e > 0 && meta.data[4 * k] != meta.data[4 * by_direction.data[e - 1]]) ++S;
            meta.data[4 * k + 1] = S;
        }
        ++S;
        const Plan t{threshold.data, meta.data, directions.data,
                     static_cast<std::ptrdiff_t>(D), S};
        nanoMat<double> centred(static_cast<int>(D), lanes, 0.0);
        if (S == R) {
            descend_all<lanes, false>(t, samples.data, mean.data, N, centred.data, nullptr,
                                      nullptr, leaves.data, cpu_has_avx2());
            return;
        }
        nanoMat<double> cache(S, lanes, 0.0);
        nanoMat<int> touched(touched_cap, lanes);
        descend_all<lanes, true>(t, samples.data, mean.data, N, centred.data, cache.data,
                                 touched.data, leaves.data, cpu_has_avx2());
    });
}
