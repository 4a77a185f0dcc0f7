// Offsets beyond 2^31 elements: outputs whose elements lie in a sparse
// mapping of the stand-in host, so that only the pages written use memory,
// or in a tiled one, where every element can be written.
// A 32-bit product of a column number and the row count would wrap here.
#include "harness.h"
#include "alloc_hooks.h"
#include "tanh_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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
