// Offsets beyond 2^31 elements: outputs whose elements lie in a sparse
// mapping of the stand-in host, so that only the pages written use memory,
// or in a tiled one, where every element can be written.
// A 32-bit product of a column number and the row count would wrap here.
#include "harness.h"
#include "alloc_hooks.h"
#include "network_fixtures.h"
#include "tanh_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

nt::Array mapped(size_t rows, size_t cols)
{
    mwSize d[2] = {rows, cols};
    return nt::Array(nh_create_mapped(mxDOUBLE_CLASS, 2, d));
}

TEST(PatchGather, OutputOfMoreThan2To31Elements)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    // r = 0, H = W = 256, C = 1: one element per position, 65536 columns of
    // 32769 rows: 2^31 + 65536 elements, the last column at offset > 2^31.
    const size_t H = 256, W = 256, M = 32769;
    nt::Array out = mapped(M, H * W);
    if (!out) GTEST_SKIP() << "no sparse mapping of " << M * H * W * 8 / (1u << 20) << " MiB here";
    std::vector<double> v(H * W);
    for (size_t e = 0; e < v.size(); ++e) v[e] = double(e) + 0.5;
    nt::Array img = nt::dmat(H, W, v);
    nt::Array r = nt::iscalar(0), h = nt::iscalar(int32_t(H)), w = nt::iscalar(int32_t(W)),
              c = nt::iscalar(1);
    nt::Result res = nt::Module("patch_gather").call(0, {img, out, r, h, w, c});
    ASSERT_TRUE(res.ok) << res.message;
    const double* p = out.pr();
    for (size_t k : {size_t(0), size_t(65535), size_t(65534), size_t(40000)}) {
        EXPECT_EQ(p[k * M], v[k]) << "column " << k;   // position k is pixel k here
        EXPECT_EQ(p[k * M + 1], 0.0) << "row 2 of column " << k << " is beyond the patch";
    }
}

TEST(PatchGatherColumn, OutputOfMoreThan2To31Elements)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    // 2^26 rows per output column: column y starts at y * 2^26, past 2^31 from y = 32.
    const size_t H = 64, M = size_t(1) << 26;
    nt::Array out = mapped(M, H);
    if (!out) GTEST_SKIP() << "no sparse mapping of 32 GiB here";
    std::vector<double> v(H * 3);
    for (size_t e = 0; e < v.size(); ++e) v[e] = double(e) - 7.25;
    nt::Array img = nt::dmat(H, 3, v);
    nt::Array r = nt::iscalar(0), h = nt::iscalar(int32_t(H)), w = nt::iscalar(3),
              c = nt::iscalar(1), col = nt::iscalar(3);
    nt::Result res = nt::Module("patch_gather_column").call(0, {img, out, r, h, w, c, col});
    ASSERT_TRUE(res.ok) << res.message;
    const double* p = out.pr();
    for (size_t y : {size_t(0), size_t(31), size_t(32), size_t(63)})
        EXPECT_EQ(p[y * M], v[2 * H + y]) << "position " << y;
}

// Arrays of `from` bytes or more are tiled while one of these lives, and
// the room a module asks for before it has such a result created is granted
// from address space alone.
struct Tiling {
    const bool on;
    Tiling(size_t from, size_t segment, size_t tile)
        : on(nh_tile_arrays_from(from, segment, tile) != 0 && alloc_hooks::reserve_from(from))
    {
    }
    ~Tiling()
    {
        nh_tile_arrays_from(0, 0, 0);
        alloc_hooks::reserve_from(0);
    }
};

TEST(SquashInterp, ArrayOfMoreThan2To31Elements)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    // 65536 x 65536: 2^32 elements, which a 32-bit product of the extents
    // makes 0, signed or not. x and the result are tiled: 16 segments of
    // 2^28 elements, each one tile of 2^18 elements over and over, so that
    // every element is read and written and each array takes 32 MiB. Each
    // segment's tile of x has values of its own (both clamps and steps
    // between entries), so that the result's tile of a segment shows whether
    // that segment was computed, and from its own elements.
    const size_t M = 65536, N = 65536, segment = size_t(1) << 28, tile = size_t(1) << 18;
    const Tiling tiling(size_t(1) << 31, segment * sizeof(double), tile * sizeof(double));
    if (!tiling.on) GTEST_SKIP() << "no tiled arrays here";
    nt::Array x(mxCreateDoubleMatrix(M, N, mxREAL));
    if (!x) GTEST_SKIP() << "no tiled mapping of 32 GiB here";
    double* px = x.pr();
    for (size_t g = 0; g < M * N / segment; ++g)
        for (size_t s = 0; s < tile; ++s)
            px[g * segment + s] = -10.5 + double((g * 613 + s) % 2101) * 0.01;
    nt::Result r = nt::Module("squash_interp").call(1, {x});
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.out[0].dims(), (std::vector<size_t>{M, N}));
    nanoMat<double> table(tanh_table::module_entries, 1);
    fill_tanh_table(table, tanh_table::module_step);
    const double* py = r.out[0].pr();
    for (size_t g = 0; g < M * N / segment; ++g) {
        size_t wrong = 0;
        for (size_t s = 0; s < tile; ++s) {
            const size_t e = g * segment + s;
            const double want = tanh_lookup(px[e], table.data, tanh_table::module_scale,
                                            tanh_table::module_top);
            wrong += std::memcmp(&want, &py[e], sizeof want) != 0;
        }
        EXPECT_EQ(wrong, 0u) << "elements " << g * segment << " to " << (g + 1) * segment - 1;
    }
}

// X of D x S for the network modules, D a multiple of the tile, tiled with
// segments of 2^28 elements: row m of every column holds its segment's value
// for m mod 2^18, which is 0 except for m mod 2^18 in {0, 1, 5}. Each
// segment has values of its own, so a sample read from another offset reads
// other values. The weights of every other input are 0: a call then gives
// the bits of one on the inputs `rows` alone (the sums run over the inputs
// in order, and the others add only +-0), a small X of D' = rows.size()
// dense rows, which the modules' own tests check against the plain loops.
struct TiledSamples {
    static constexpr size_t segment = size_t(1) << 28, tile = size_t(1) << 18;
    const Tiling tiling{size_t(1) << 31, segment * sizeof(double), tile * sizeof(double)};
    nt::Array X;
    std::vector<size_t> rows;   // the rows of X that are not all 0, in order
    nt::Vec small;              // those rows, rows.size() x S

    TiledSamples(size_t D, size_t S)
    {
        if (!tiling.on) return;
        X = nt::Array(mxCreateDoubleMatrix(D, S, mxREAL));
        if (!X) return;
        double* p = X.pr();
        const size_t offsets[] = {0, 1, 5};
        for (size_t g = 0; g * segment < D * S; ++g)
            for (size_t s : offsets) p[g * segment + s] = 0.25 * double(s + 1) + 0.0625 * double(g) + 0.03125;
        for (size_t m = 0; m < D; m += tile)
            for (size_t s : offsets) rows.push_back(m + s);
        for (size_t t = 0; t < S; ++t)
            for (size_t m : rows) small.push_back(p[m + D * t]);
    }
    // A row vector of D weights: w at `rows`, 0 elsewhere.
    static nt::Array spread(size_t D, const std::vector<size_t>& rows, const nt::Vec& w)
    {
        nt::Array a = nt::dmat(1, D);
        for (size_t i = 0; i < rows.size(); ++i) a.pr()[rows[i]] = w[i];
        return a;
    }
};

// The rows of a K x D matrix at `rows` are those of `small` (K x rows.size())
// and every other element is +-0.
void expect_spread(const nt::Array& big, const std::vector<size_t>& rows, const nt::Array& small,
                   const char* what)
{
    const size_t K = big.rows(), D = big.cols();
    std::vector<bool> listed(D, false);
    for (size_t i = 0; i < rows.size(); ++i) {
        listed[rows[i]] = true;
        EXPECT_TRUE(nt::same_bits(big.pr() + K * rows[i], K, small.pr() + K * i, K))
            << what << " column " << rows[i];
    }
    size_t nonzero = 0;
    for (size_t m = 0; m < D; ++m)
        if (!listed[m])
            for (size_t k = 0; k < K; ++k) nonzero += big.pr()[k + K * m] != 0.0;
    EXPECT_EQ(nonzero, 0u) << what << " outside the inputs that are not 0";
}

// D = 2^24 + 2^18 inputs, 257 samples: sample 256, the first of
// perceptron_objective's second block of 256 (one hidden unit), starts at
// element 2^32 + 2^26, where an offset of 32 bits wraps to 2^26 (in the
// first segment); the trainer finds every sample at t * D, past 2^32 from
// sample 253 on.
TEST(NetworkModules, SamplesPast2To32Elements)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    const size_t D = (size_t(1) << 24) + (size_t(1) << 18), S = 257;
    TiledSamples data(D, S);
    if (!data.tiling.on || !data.X) GTEST_SKIP() << "no tiled mapping of 35 GiB here";
    const int Ds = static_cast<int>(data.rows.size());
    nt::Net n = nt::random_net(Ds, 1, 2, int(S), 7);
    n.X = data.small;
    const nt::NetArrays small(n), big(n);
    const nt::Array W1 = TiledSamples::spread(D, data.rows, n.W1);

    nt::Result want = nt::Module("perceptron_objective").call(3, {small.X, small.y, small.W2, small.W1, small.w});
    nt::Result got = nt::Module("perceptron_objective").call(3, {data.X, big.y, big.W2, W1, big.w});
    ASSERT_TRUE(want.ok && got.ok) << want.message << got.message;
    EXPECT_TRUE(got.out[0].sameAs(want.out[0])) << got.out[0][0] << " vs " << want.out[0][0];
    EXPECT_TRUE(got.out[1].sameAs(want.out[1]));
    expect_spread(got.out[2], data.rows, want.out[2], "perceptron_objective's dW1");

    nt::Array W1t = W1.clone();
    want = nt::Module("perceptron_train").call(3, {small.X, small.y, small.W2, small.W1, small.w, small.rate});
    got = nt::Module("perceptron_train").call(3, {data.X, big.y, big.W2, W1t, big.w, big.rate});
    ASSERT_TRUE(want.ok && got.ok) << want.message << got.message;
    EXPECT_TRUE(got.out[0].sameAs(want.out[0])) << got.out[0][0] << " vs " << want.out[0][0];
    EXPECT_TRUE(got.out[1].sameAs(want.out[1]));
    EXPECT_TRUE(big.W2.sameAs(small.W2));
    expect_spread(got.out[2], data.rows, want.out[2], "perceptron_train's dW1");
    expect_spread(W1t, data.rows, small.W1, "perceptron_train's W1");
}

// D = 2^26 + 2^18 inputs, 65 samples: sample 64, the first of
// logistic_objective's second block of 64 (two classes), starts at element
// 2^32 + 2^24. W is a sparse mapping: only its columns at `rows` are written.
TEST(LogisticObjective, SamplesPast2To32Elements)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    const size_t D = (size_t(1) << 26) + (size_t(1) << 18), S = 65, K = 2;
    TiledSamples data(D, S);
    if (!data.tiling.on || !data.X) GTEST_SKIP() << "no tiled mapping of 35 GiB here";
    nt::Array W = mapped(K, D);
    if (!W) GTEST_SKIP() << "no sparse mapping of 1 GiB here";
    const size_t Ds = data.rows.size();
    nt::Draws draw(8, int(K));
    nt::Vec Ws(K * Ds), y(S), w(S);
    draw.normal(Ws, 1.0, 20.0);
    draw.labels(y);
    draw.weights(w);
    for (size_t i = 0; i < Ds; ++i)
        for (size_t k = 0; k < K; ++k) W.pr()[k + K * data.rows[i]] = Ws[k + K * i];
    const nt::Array Xs = nt::dmat(Ds, S, data.small), Wsa = nt::dmat(K, Ds, Ws);
    const nt::Array ya = nt::dmat(1, S, y), wa = nt::dmat(S, 1, w);
    nt::Module m("logistic_objective");
    nt::Result want = m.call(2, {Xs, ya, Wsa, wa});
    nt::Result got = m.call(2, {data.X, ya, W, wa});
    ASSERT_TRUE(want.ok && got.ok) << want.message << got.message;
    EXPECT_TRUE(got.out[0].sameAs(want.out[0])) << got.out[0][0] << " vs " << want.out[0][0];
    expect_spread(got.out[1], data.rows, want.out[1], "dW");
}

TEST(SquashInterp, ArraysWith2To31RowsOrColumnsAreRefused)
{
    // 2^31 - 1 is the largest extent; one more is refused, not narrowed.
    nt::Module m("squash_interp");
    struct Case { size_t rows, cols; bool ok; };
    for (const Case& k : {Case{2147483647u, 0, true}, Case{0, 2147483647u, true},
                          Case{size_t(2147483648u), 0, false}, Case{0, size_t(2147483648u), false}}) {
        nt::Array x = nt::make(mxDOUBLE_CLASS, {k.rows, k.cols});
        nt::Result r = m.call(1, {x});
        EXPECT_EQ(r.ok, k.ok) << k.rows << " x " << k.cols << ": " << r.message;
        if (!k.ok) {
            EXPECT_EQ(r.id, "nanomex:squash_interp:argSize");
        }
    }
}

} // namespace
