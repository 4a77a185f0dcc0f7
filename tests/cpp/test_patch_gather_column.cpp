// patch_gather_column through the stand-in host.
#include "harness.h"
#include "patch_fixtures.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

using nt::filled;
using nt::sentinel;

// Compares the patches of one position column with the matching part of a full patch_gather, then
// with hand-worked values, and last checks calls that copy nothing or are refused. The padded test
// image carries the NaN, infinity and -0.0 below, so a copy has to keep exact bits. Outputs start
// out full of sentinel and are mostly larger than needed, which exposes a write outside the
// expected range. Results come back through the second input, so each test reads that array after
// the call.
const double odd[3] = {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -0.0};

// Hp and Wp are the padded sizes: callers pass H + 2r and W + 2r, so a window of radius r fits
// around every position.
nt::Array image(int Hp, int Wp, int C, unsigned seed = 1)
{
    return nt::image_with_odd_values(Hp, Wp, C, seed, 5, 11, odd);
}

nt::Result column(const nt::Array& img, const nt::Array& out, int r, int H, int W, int C, int c)
{
    nt::Array a = nt::iscalar(r), b = nt::iscalar(H), w = nt::iscalar(W), d = nt::iscalar(C),
              e = nt::iscalar(c);
    // No results are requested: the module fills out, its second input, in place, although out is
    // a const reference here.
    return nt::Module("patch_gather_column").call(0, {img, out, a, b, w, d, e});
}

TEST(PatchGatherColumn, EqualsTheMatchingColumnsOfTheFullGather)
{
    struct Case { int r, H, W, C; };
    const Case cases[] = {{0, 4, 3, 2}, {1, 5, 4, 1}, {2, 3, 5, 3}, {3, 6, 2, 2}, {5, 2, 3, 1}};
    nt::Module full("patch_gather");
    unsigned seed = 10;
    for (const Case& k : cases) {
        // Elements per patch: with r = 2 and C = 3, L = 3 * 5 * 5 = 75.
        const size_t L = size_t(k.C * (2 * k.r + 1) * (2 * k.r + 1));
        nt::Array img = image(k.H + 2 * k.r, k.W + 2 * k.r, k.C, seed++);
        nt::Array all = filled(L, size_t(k.H * k.W));
        nt::Array a = nt::iscalar(k.r), b = nt::iscalar(k.H), w = nt::iscalar(k.W),
                  d = nt::iscalar(k.C);
        ASSERT_TRUE(full.call(0, {img, all, a, b, w, d}).ok);
        for (int c = 1; c <= k.W; ++c) {
            // The row count L + 3 differs from L, so patches must be spaced by the array's own row
            // count.
            nt::Array out = filled(L + 3, size_t(k.H + 2));   // larger than needed
            ASSERT_TRUE(column(img, out, k.r, k.H, k.W, k.C, c).ok);
            for (int y = 0; y < k.H; ++y) {
                // The full gather numbers positions down the height first: with H = 4, column 2
                // and y = 1 it is patch (2 - 1) * 4 + 1 = 5. Bits are compared because NaN equals
                // nothing under == and -0.0 equals 0.0.
                EXPECT_TRUE(nt::same_bits(out.pr() + y * (L + 3), L,
                                          all.pr() + size_t((c - 1) * k.H + y) * L, L))
                    << "r=" << k.r << " column " << c << " y=" << y;
                for (size_t e = L; e < L + 3; ++e) EXPECT_EQ(out[y * (L + 3) + e], sentinel);
            }
            // The two spare columns after the H written ones must still hold sentinel.
            for (size_t e = size_t(k.H) * (L + 3); e < out.numel(); ++e)
                EXPECT_EQ(out[e], sentinel);
        }
    }
}

TEST(PatchGatherColumn, WorkedExampleAndRadiusZero)
{
    // The 4 x 3 x 2 image holding 1..24 with r = 1, H = 2: column 1 is the only one.
    nt::Array img = nt::make(mxDOUBLE_CLASS, {4, 3, 2});
    for (int e = 0; e < 24; ++e) img.pr()[e] = e + 1;
    nt::Array out = filled(18, 2);
    ASSERT_TRUE(column(img, out, 1, 2, 1, 2, 1).ok);
    // This is the patch at y = 1: rows 2..4 of each image column, and the second plane adds 12 to
    // each value.
    const std::vector<double> col1 = {2, 3, 4, 6, 7, 8, 10, 11, 12,
                                      14, 15, 16, 18, 19, 20, 22, 23, 24};
    for (int e = 0; e < 18; ++e) EXPECT_EQ(out[18 + e], col1[e]);
    // r = 0, column 3 of a 4 x 3 x 2 image: the pixels of image column 3.
    nt::Array out0 = filled(2, 4);
    ASSERT_TRUE(column(img, out0, 0, 4, 3, 2, 3).ok);
    for (int y = 0; y < 4; ++y) {
        // Image column 3 starts at 2 * 4 + 1 = 9 in the first plane and at 9 + 12 = 21 in the
        // second.
        EXPECT_EQ(out0[2 * y], 9 + y);
        EXPECT_EQ(out0[2 * y + 1], 21 + y);
    }
}

TEST(PatchGatherColumn, NothingCopiedNeedsNoValidColumn)
{
    struct Case { int r, H, C, c; };
    // Each case has a size that leaves nothing to copy, and all but the fourth also have a column
    // outside 1..2. The 1 x 1 arrays would be too small for real work, so success shows that an
    // empty request is accepted before those limits apply.
    const Case cases[] = {{1, 0, 1, 0}, {1, -1, 1, 99}, {1, 3, 0, -5}, {1, 3, -2, 1},
                          {-1, 3, 1, 7}};
    for (const Case& k : cases) {
        nt::Array img = nt::dmat(1, 1), out = filled(1, 1), before = out.clone();
        nt::Result res = column(img, out, k.r, k.H, 2, k.C, k.c);
        ASSERT_TRUE(res.ok) << res.message;
        EXPECT_TRUE(out.sameAs(before));
    }
}

TEST(PatchGatherColumn, RefusedInputLeavesTheArraysUnchanged)
{
    nt::Module m("patch_gather_column");
    // r = 1, H = 3, W = 2, C = 2: Hp = 5, Wp = 4, L = 18, 3 positions.
    nt::Array img = image(5, 4, 2), out = filled(18, 3);
    nt::Array r = nt::iscalar(1), H = nt::iscalar(3), W = nt::iscalar(2), C = nt::iscalar(2);
    nt::Array c1 = nt::iscalar(1), c0 = nt::iscalar(0), c3 = nt::iscalar(3), dc = nt::dscalar(1);
    // Each array is one short of its limit: 39 of 40 elements, 17 of 18 rows, 2 of 3 columns. W0
    // is different: a width of 0 leaves no valid column and is refused, while a height of 0 is
    // accepted.
    nt::Array W0 = nt::iscalar(0), small = nt::dmat(39, 1), rows = filled(17, 3),
              cols = filled(18, 2);
    const std::string p = "nanomex:patch_gather_column:";
    const std::vector<nt::Refusal> cases = {
        {0, {img, out, r, H, W, C}, "nargin", "needs 7 arguments"},
        {0, {img, out, r, H, W, C, dc}, "argClass", "argument 7 (column) must be an int32 scalar"},
        {0, {img, out, r, H, W, C, c0}, "setting", "argument 7 (column) must lie in 1..2"},
        {0, {img, out, r, H, W, C, c3}, "setting", "got 3"},
        {0, {img, out, r, H, W0, C, c1}, "setting", "must lie in 1..0"},
        {0, {small, out, r, H, W, C, c1}, "argSize", "at least 40 elements"},
        {0, {img, rows, r, H, W, C, c1}, "argShape", "at least 18 rows"},
        {0, {img, cols, r, H, W, C, c1}, "argShape", "at least 3 columns"},
    };
    nt::expect_refusals("patch_gather_column", cases);
    nt::expect_shared_storage_refused(
        "patch_gather_column", 0, {img, out, r, H, W, C, c1}, {2},
        {"image", "patches", "radius", "height", "width", "planes", "column"});
    // The arguments are valid here, so the one requested result is the only reason to refuse.
    EXPECT_EQ(m.call(1, {img, out, r, H, W, C, c1}).id, p + "nargout");
}

} // namespace
