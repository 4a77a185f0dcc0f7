// patch_gather through the stand-in host.
#include "harness.h"
#include "patch_fixtures.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
using nt::filled;
using nt::image;
using nt::sentinel;

// The expected matrix: image element (i, j, z) of the window of (y, x) goes
// to row z*(2r+1)^2 + (j-x)*(2r+1) + (i-y) of column x*H + y; the rest of
// `before` stays.
std::vector<double> expected(const nt::Array& img, const nt::Array& before, int r, int H, int W,
                             int C)
{
    // Starting from the earlier contents keeps the sentinels in surplus rows and columns, so a
    // stray write by patch_gather shows up in the comparison.
    std::vector<double> out = before.values();
    // Columns are spaced by the real row count of the output, which may exceed the window length;
    // using the window length would misplace every column after the first.
    const size_t Mp = before.rows();
    // The image carries a margin of r on every side, so the window of (y, x) starts at image
    // element (y, x) and is centred on (y + r, x + r).
    const int Hp = H + 2 * r, Wp = W + 2 * r, s = 2 * r + 1;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            for (int z = 0; z < C; ++z)
                for (int j = x; j <= x + 2 * r; ++j)
                    for (int i = y; i <= y + 2 * r; ++i)
                        out[size_t(x * H + y) * Mp + size_t(z * s * s + (j - x) * s + (i - y))] =
                            img[size_t(i + Hp * (j + Wp * z))];
    return out;
}

// Passes the four settings as int32 scalars and asks for no result. The patches are written into
// `out` in place, despite the const reference, so callers look there and must save its earlier
// contents first.
nt::Result gather(const nt::Array& img, const nt::Array& out, int r, int H, int W, int C)
{
    nt::Array a = nt::iscalar(r), b = nt::iscalar(H), c = nt::iscalar(W), d = nt::iscalar(C);
    return nt::Module("patch_gather").call(0, {img, out, a, b, c, d});
}

TEST(PatchGather, WorkedExampleThreeByThree)
{
    nt::Array img = nt::dmat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // With r = 1 a 3 x 3 image has one position and a window of 9, so 9 x 1 would do. Elements 9
    // and 10 are the surplus rows, 11 to 21 the surplus column, and all must keep the sentinel.
    nt::Array out = filled(11, 2);   // two rows and one column more than needed
    ASSERT_TRUE(gather(img, out, 1, 1, 1, 1).ok);
    for (int e = 0; e < 9; ++e) EXPECT_EQ(out[e], e + 1.0);
    for (int e = 9; e < 22; ++e) EXPECT_EQ(out[e], sentinel) << e;
}

TEST(PatchGather, WorkedExampleTwoPlanes)
{
    // 4 x 3 x 2 image holding 1..24, r = 1, H = 2, W = 1, C = 2.
    nt::Array img = nt::make(mxDOUBLE_CLASS, {4, 3, 2});
    for (int e = 0; e < 24; ++e) img.pr()[e] = e + 1;
    nt::Array out = filled(18, 2);
    ASSERT_TRUE(gather(img, out, 1, 2, 1, 2).ok);
    const std::vector<double> col0 = {1, 2, 3, 5, 6, 7, 9, 10, 11,
                                      13, 14, 15, 17, 18, 19, 21, 22, 23};
    // The second position lies one row down, so each value is one more than in col0. Within a
    // column the second plane follows after 9 entries, 12 higher in value because a plane has 4 *
    // 3 elements.
    const std::vector<double> col1 = {2, 3, 4, 6, 7, 8, 10, 11, 12,
                                      14, 15, 16, 18, 19, 20, 22, 23, 24};
    for (int e = 0; e < 18; ++e) {
        EXPECT_EQ(out[e], col0[e]) << e;
        EXPECT_EQ(out[18 + e], col1[e]) << e;
    }
}

TEST(PatchGather, MatchesTheGeometryForManySettings)
{
    struct Case { int r, H, W, C, extra_rows, extra_cols; };
    // Radii 0 to 6 are combined with surplus rows and columns, including sizes smaller than the
    // radius, such as H = 2 and W = 2 at r = 6.
    const Case cases[] = {
        {0, 5, 4, 3, 0, 0}, {1, 7, 3, 1, 2, 1}, {2, 4, 6, 2, 0, 3}, {3, 9, 5, 3, 5, 0},
        {4, 3, 2, 2, 1, 1}, {5, 6, 3, 1, 0, 2}, {6, 2, 2, 2, 3, 0}, {1, 1, 9, 4, 0, 0},
    };
    unsigned seed = 3;
    for (const Case& k : cases) {
        // Window length over all planes: r = 3 and C = 3 give 3 * 7 * 7 = 147 rows, to which that
        // case adds 5 surplus ones.
        const int L = k.C * (2 * k.r + 1) * (2 * k.r + 1);
        nt::Array img = image(k.H + 2 * k.r, k.W + 2 * k.r, k.C, seed++);
        nt::Array out = filled(size_t(L + k.extra_rows), size_t(k.H * k.W + k.extra_cols));
        // This has to be a deep copy made before the call, because patch_gather changes `out`
        // itself.
        nt::Array before = out.clone();
        ASSERT_TRUE(gather(img, out, k.r, k.H, k.W, k.C).ok);
        EXPECT_TRUE(nt::same_bits(expected(img, before, k.r, k.H, k.W, k.C), out))
            << "r=" << k.r << " H=" << k.H << " W=" << k.W << " C=" << k.C;
    }
}

TEST(PatchGather, RadiusZeroTakesThePixelOfEveryPlane)
{
    nt::Array img = image(3, 2, 4);
    nt::Array out = filled(4, 6);
    ASSERT_TRUE(gather(img, out, 0, 3, 2, 4).ok);
    // A window of one pixel has s = 1, so the row is just the plane z, and each column lists one
    // pixel through the 4 planes.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 4; ++z)
                EXPECT_EQ(out[(x * 3 + y) * 4 + z], img[y + 3 * (x + 2 * z)]);
}

TEST(PatchGather, NonPositiveSizesAndNegativeRadiusWriteNothing)
{
    // Nothing is copied, and then nothing is asked of the arrays either.
    struct Case { int r, H, W, C; };
    // A negative radius needs a check of its own: for r = -1 the square (2r + 1)^2 is 1 and for r
    // = -3 it is 25, so the window length alone would look valid.
    const Case cases[] = {{1, 0, 3, 1}, {1, 3, 0, 1}, {1, 3, 3, 0}, {1, -2, 3, 1},
                          {1, 3, -1, 1}, {1, 3, 3, -4}, {-1, 3, 3, 1}, {-3, 5, 5, 2}};
    for (const Case& k : cases) {
        // One image element and a 2 x 2 output are too small for many of these settings taken at
        // face value, so the call succeeds only if the sizes are found empty before the arrays are
        // checked.
        nt::Array img = nt::dmat(1, 1, {4});
        nt::Array out = filled(2, 2);
        nt::Array before = out.clone();
        nt::Result res = gather(img, out, k.r, k.H, k.W, k.C);
        ASSERT_TRUE(res.ok) << res.message;
        EXPECT_TRUE(out.sameAs(before)) << k.r << " " << k.H << " " << k.W << " " << k.C;
    }
}

TEST(PatchGather, NaNAndInfinitiesPassThroughUnchanged)
{
    nt::Array img = image(5, 5, 2);
    const double odd[] = {nan, -nan, inf, -inf, -0.0};
    // Every third element is replaced, cycling through the five values: elements 0, 3, 6, 9 and 12
    // get one each, and 15 starts again.
    for (size_t e = 0; e < img.numel(); e += 3) img.pr()[e] = odd[(e / 3) % 5];
    nt::Array out = filled(50, 9);
    nt::Array before = out.clone();
    ASSERT_TRUE(gather(img, out, 1, 3, 3, 2).ok);
    // Bits are compared because == would treat -0.0 as 0.0 and no NaN as equal to itself.
    EXPECT_TRUE(nt::same_bits(expected(img, before, 1, 3, 3, 2), out));
}

TEST(PatchGather, RefusedInputLeavesTheArraysUnchanged)
{
    nt::Module m("patch_gather");
    // r = 1, H = 3, W = 2, C = 2: Hp = 5, Wp = 4, L = 18, 6 positions.
    nt::Array img = image(5, 4, 2);
    nt::Array out = filled(18, 6);
    nt::Array r = nt::iscalar(1), H = nt::iscalar(3), W = nt::iscalar(2), C = nt::iscalar(2);
    // The image needs 5 * 4 * 2 = 40 elements. One plane gives 20, and the 39 x 1 array is a
    // single element short, which tests the exact limit.
    nt::Array small_img = image(5, 4, 1), short_img = nt::dmat(39, 1);
    nt::Array few_rows = filled(17, 6), few_cols = filled(18, 5);
    // For this radius 2r + 1 is 2147483649, beyond the int range, so the refusal depends on the
    // sizes being worked out in something wider.
    nt::Array dr = nt::dscalar(1), empty_i = nt::imat(0, 1), huge_r = nt::iscalar(1 << 30);
    // The int32 and complex arrays have the full 18 x 6 shape, so nothing but their class or
    // complexity can be refused.
    nt::Array i32 = nt::make(mxINT32_CLASS, {18, 6}), cplx = nt::make(mxDOUBLE_CLASS, {18, 6},
                                                                       mxCOMPLEX);
    nt::Array sgl = nt::make(mxSINGLE_CLASS, {40, 1});
    const std::vector<nt::Refusal> cases = {
        {0, {img, out, r, H, W}, "nargin", "needs 6 arguments"},
        {1, {img, out, r, H, W, C}, "nargout", "returns no result"},
        {0, {sgl, out, r, H, W, C}, "argClass", "argument 1 (image)"},
        {0, {img, i32, r, H, W, C}, "argClass", "argument 2 (patches)"},
        {0, {img, cplx, r, H, W, C}, "argClass", "complex"},
        {0, {img, out, dr, H, W, C}, "argClass", "argument 3 (radius) must be an int32 scalar"},
        {0, {img, out, r, dr, W, C}, "argClass", "argument 4 (height)"},
        {0, {img, out, r, H, dr, C}, "argClass", "argument 5 (width)"},
        {0, {img, out, r, H, W, dr}, "argClass", "argument 6 (planes)"},
        {0, {img, out, empty_i, H, W, C}, "argSize", "argument 3 (radius)"},
        {0, {small_img, out, r, H, W, C}, "argSize", "needs at least 40 elements"},
        {0, {short_img, out, r, H, W, C}, "argSize", "got 39"},
        {0, {img, few_rows, r, H, W, C}, "argShape", "at least 18 rows"},
        {0, {img, few_cols, r, H, W, C}, "argShape", "at least 6 columns"},
        {0, {img, out, huge_r, H, W, C}, "argSize", "argument 1 (image)"},
    };
    nt::expect_refusals("patch_gather", cases);
    // The patches, argument 2, are written in place, so a buffer shared with another argument
    // would be changed while it is still being read.
    nt::expect_shared_storage_refused("patch_gather", 0, {img, out, r, H, W, C}, {2},
                                      {"image", "patches", "radius", "height", "width", "planes"});
    // Further arguments are ignored.
    EXPECT_TRUE(m.call(0, {img, out, r, H, W, C, dr}).ok);
}

} // namespace
