// patch_gather_column_subsampled through the stand-in host.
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

// Checks the stepped gather against two references: the single-column module at step 1, and a
// direct index formula at larger steps. Small hand-worked windows, calls that copy nothing and
// refusals follow. The image carries the odd values below, so copies are judged by their bits, and
// the output starts as sentinel so that untouched elements can be recognised. The module writes
// into its second input, which the tests read after the call.
const double odd[3] = {std::numeric_limits<double>::quiet_NaN(),
                       -std::numeric_limits<double>::infinity(), -0.0};

nt::Array image(int Hp, int Wp, int C, unsigned seed = 1)
{
    return nt::image_with_odd_values(Hp, Wp, C, seed, 4, 7, odd);
}

// The column c counts from 1 and s is the distance between samples in both window directions.
// Since no results are requested, a caller finds the patches in out.
nt::Result sub(const nt::Array& img, const nt::Array& out, int r, int H, int W, int C, int c,
               int s)
{
    nt::Array a = nt::iscalar(r), b = nt::iscalar(H), w = nt::iscalar(W), d = nt::iscalar(C),
              e = nt::iscalar(c), f = nt::iscalar(s);
    return nt::Module("patch_gather_column_subsampled").call(0, {img, out, a, b, w, d, e, f});
}

TEST(PatchGatherColumnSubsampled, StepOneEqualsTheSingleColumnGather)
{
    // The reference here is another module, so without it there is nothing to compare with and the
    // test is skipped.
    if (!nt::available("patch_gather_column"))
        GTEST_SKIP() << "patch_gather_column is not built for this host";
    nt::Module col("patch_gather_column");
    const int r = 2, H = 4, W = 3, C = 2;
    const size_t L = C * 25;
    nt::Array img = image(H + 2 * r, W + 2 * r, C);
    for (int c = 1; c <= W; ++c) {
        // One spare row and one spare column in both arrays, so the comparison also covers the
        // elements that neither module may write.
        nt::Array a = filled(L + 1, H + 1), b = filled(L + 1, H + 1);
        nt::Array rr = nt::iscalar(r), hh = nt::iscalar(H), ww = nt::iscalar(W),
                  cc = nt::iscalar(C), k = nt::iscalar(c);
        ASSERT_TRUE(col.call(0, {img, a, rr, hh, ww, cc, k}).ok);
        ASSERT_TRUE(sub(img, b, r, H, W, C, c, 1).ok);
        EXPECT_TRUE(a.sameAs(b)) << "column " << c;
    }
}

TEST(PatchGatherColumnSubsampled, SamplesEveryStepthRowAndColumnOfTheWindow)
{
    struct Case { int r, H, W, C, c, s; };
    // The steps cover 2r divisible by s (r = 2, s = 2), a remainder (r = 2, s = 3), a step longer
    // than the window (r = 1, s = 5) and a window of one pixel (r = 0).
    const Case cases[] = {{2, 3, 4, 2, 2, 2}, {2, 3, 4, 1, 4, 3}, {3, 5, 2, 3, 1, 2},
                          {1, 4, 3, 2, 3, 5}, {0, 4, 3, 2, 2, 7}, {4, 2, 2, 1, 2, 4}};
    unsigned seed = 20;
    for (const Case& k : cases) {
        // Samples per window side, counting offset 0: r = 2 and s = 3 give 4 / 3 + 1 = 2, at
        // offsets 0 and 3. The integer division drops a last step that would leave the window.
        const int Hp = k.H + 2 * k.r, Wp = k.W + 2 * k.r, n = 2 * k.r / k.s + 1;
        const size_t Ls = size_t(k.C * n * n), Mp = Ls + 2;
        nt::Array img = image(Hp, Wp, k.C, seed++);
        nt::Array out = filled(Mp, size_t(k.H + 1));
        ASSERT_TRUE(sub(img, out, k.r, k.H, k.W, k.C, k.c, k.s).ok);
        // Starting from sentinel makes the two spare rows and the spare column part of the
        // expected result.
        std::vector<double> want(out.numel(), sentinel);
        // In a patch the row sample a runs fastest, then the column sample b, then the plane z. In
        // the first case (Hp = 7, Wp = 8, n = 3, Mp = 20), y = 1, z = 1, b = 2, a = 0 puts image
        // element 1 + 7 * 5 + 56 = 92 at output element 20 + 9 + 6 = 35.
        for (int y = 0; y < k.H; ++y)
            for (int z = 0; z < k.C; ++z)
                for (int b = 0; b < n; ++b)
                    for (int a = 0; a < n; ++a)
                        want[size_t(y) * Mp + size_t(z * n * n + b * n + a)] =
                            img[size_t((y + a * k.s) + Hp * (k.c - 1 + b * k.s) + Hp * Wp * z)];
        EXPECT_TRUE(nt::same_bits(want, out))
            << "r=" << k.r << " s=" << k.s;
    }
}

TEST(PatchGatherColumnSubsampled, WorkedOffsets)
{
    // One plane, r = 2, H = 1, W = 1: the 5 x 5 image holding 1..25 is the window.
    nt::Array img = nt::dmat(5, 5);
    for (int e = 0; e < 25; ++e) img.pr()[e] = e + 1;
    // out3 and out5 have one row more than the 4 and 1 samples they receive, so the last element
    // shows whether the copy stopped in time.
    nt::Array out2 = filled(9, 1), out3 = filled(5, 1), out5 = filled(2, 1);
    ASSERT_TRUE(sub(img, out2, 2, 1, 1, 1, 1, 2).ok);   // offsets 0, 2, 4
    ASSERT_TRUE(sub(img, out3, 2, 1, 1, 1, 1, 3).ok);   // offsets 0, 3
    ASSERT_TRUE(sub(img, out5, 2, 1, 1, 1, 1, 5).ok);   // offset 0: the window's corner
    // Image columns start at 1, 6, 11, 16 and 21. Step 2 takes rows 1, 3 and 5 of the columns
    // starting at 1, 11 and 21; step 3 takes rows 1 and 4 of those starting at 1 and 16.
    const std::vector<double> w2 = {1, 3, 5, 11, 13, 15, 21, 23, 25}, w3 = {1, 4, 16, 19};
    EXPECT_EQ(out2.values(), w2);
    EXPECT_EQ(std::vector<double>(out3.pr(), out3.pr() + 4), w3);
    EXPECT_EQ(out3[4], sentinel);
    EXPECT_EQ(out5[0], 1);
    EXPECT_EQ(out5[1], sentinel);
}

TEST(PatchGatherColumnSubsampled, NothingCopiedForEmptySizesOrNegativeRadius)
{
    struct Case { int r, H, C, c; };
    // With W = 1 only column 1 is valid, yet 0, 9 and -1 pass because nothing is copied. The step
    // stays valid at 2: unlike the column, it is checked even for an empty request.
    const Case cases[] = {{1, 0, 1, 0}, {1, -3, 1, 9}, {1, 2, 0, 1}, {-2, 2, 1, -1}};
    for (const Case& k : cases) {
        nt::Array img = nt::dmat(1, 1), out = filled(1, 1), before = out.clone();
        nt::Result res = sub(img, out, k.r, k.H, 1, k.C, k.c, 2);
        ASSERT_TRUE(res.ok) << res.message;
        EXPECT_TRUE(out.sameAs(before));
    }
}

TEST(PatchGatherColumnSubsampled, RefusedInputLeavesTheArraysUnchanged)
{
    nt::Module m("patch_gather_column_subsampled");
    // r = 2, H = 2, W = 2, C = 1, step 2: Hp = Wp = 6, n = 3, Ls = 9.
    nt::Array img = image(6, 6, 1), out = filled(9, 2);
    nt::Array r = nt::iscalar(2), H = nt::iscalar(2), W = nt::iscalar(2), C = nt::iscalar(1);
    nt::Array c = nt::iscalar(2), s = nt::iscalar(2), s0 = nt::iscalar(0), sn = nt::iscalar(-1);
    // ds has an accepted value but the wrong class. The others are just past a limit: column 3 of
    // 2, 35 of 36 elements, 8 of 9 rows, 1 of 2 columns. H0 is legal by itself and serves to show
    // that step 0 is refused even with no positions.
    nt::Array ds = nt::dscalar(2), c3 = nt::iscalar(3), small = nt::dmat(35, 1),
              rows = filled(8, 2), cols = filled(9, 1), H0 = nt::iscalar(0);
    const std::string p = "nanomex:patch_gather_column_subsampled:";
    const std::vector<nt::Refusal> cases = {
        {0, {img, out, r, H, W, C, c}, "nargin", "needs 8 arguments"},
        {0, {img, out, r, H, W, C, c, ds}, "argClass", "argument 8 (step) must be an int32 scalar"},
        {0, {img, out, r, H, W, C, c, s0}, "setting", "argument 8 (step) must be at least 1, got 0"},
        {0, {img, out, r, H, W, C, c, sn}, "setting", "got -1"},
        {0, {img, out, r, H0, W, C, c, s0}, "setting", "argument 8 (step)"},
        {0, {img, out, r, H, W, C, c3, s}, "setting", "argument 7 (column) must lie in 1..2"},
        {0, {small, out, r, H, W, C, c, s}, "argSize", "at least 36 elements"},
        {0, {img, rows, r, H, W, C, c, s}, "argShape", "at least 9 rows"},
        {0, {img, cols, r, H, W, C, c, s}, "argShape", "at least 2 columns"},
    };
    nt::expect_refusals("patch_gather_column_subsampled", cases);
    // patches is the argument being written, so sharing its storage with another argument must be
    // refused. The names follow the argument order.
    nt::expect_shared_storage_refused(
        "patch_gather_column_subsampled", 0, {img, out, r, H, W, C, c, s}, {2},
        {"image", "patches", "radius", "height", "width", "planes", "column", "step"});
    EXPECT_EQ(m.call(1, {img, out, r, H, W, C, c, s}).id, p + "nargout");
}

} // namespace
