// patch_project through the stand-in host.
#include "harness.h"
#include "patch_fixtures.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using nt::filled;
using nt::sentinel;

// Values in (-3, 3), or those values times 3 rounded down (integers, whose
// products and sums are exact).
nt::Array randm(std::initializer_list<size_t> dims, unsigned seed, bool integers = false)
{
    nt::Array a = nt::uniform(dims, seed, 3);
    // The scaled values lie in (-9, 9), so the integers run from -9 to 8.
    if (integers)
        for (size_t e = 0; e < a.numel(); ++e) a.pr()[e] = std::floor(a[e] * 3);
    return a;
}

nt::Result project(const nt::Array& img, const nt::Array& coef, int r, int H, int W, int C,
                   const nt::Array& basis, const nt::Array& mean)
{
    nt::Array a = nt::iscalar(r), b = nt::iscalar(H), c = nt::iscalar(W), d = nt::iscalar(C);
    // coef is both input and output: the module adds to what it holds, so callers must set its
    // starting values first.
    return nt::Module("patch_project").call(0, {img, coef, a, b, c, d, basis, mean});
}

// One position at a time, as the definition reads: centre, then Nb rank-one
// updates, b outside and m inside.
std::vector<double> reference(const nt::Array& img, const nt::Array& coef, int r, int H, int W,
                              int C, const nt::Array& basis, const nt::Array& mean)
{
    // Starts from the present coefficients because the projection adds to them; rows and columns
    // outside the projected range pass through unchanged.
    std::vector<double> out = coef.values();
    // Mc is the distance between columns of coef and may exceed K, the number of rows that are
    // updated. Nb may be smaller than the patch length.
    const size_t Mc = coef.rows(), K = basis.rows(), Nb = basis.cols();
    const int Hp = H + 2 * r, Wp = W + 2 * r, L = C * (2 * r + 1) * (2 * r + 1);
    std::vector<double> d(static_cast<size_t>(L));
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            // e counts through the window rows first, then columns, then planes, the order in
            // which mean and the basis columns are laid out.
            size_t e = 0;
            for (int z = 0; z < C; ++z)
                for (int j = x; j <= x + 2 * r; ++j)
                    for (int i = y; i <= y + 2 * r; ++i, ++e)
                        d[e] = img[size_t(i + Hp * (j + Wp * z))] - mean[e];
            double* col = out.data() + size_t(x * H + y) * Mc;
            // The order of additions matters: rounding depends on it, and the result is later
            // compared bit for bit. With Nb = 0 the loop does nothing and the column keeps its
            // values.
            for (size_t b = 0; b < Nb; ++b) {
                const double v = d[b];
                for (size_t m = 0; m < K; ++m) col[m] = col[m] + v * basis[m + b * K];
            }
        }
    return out;
}

TEST(PatchProject, IdentityBasisAndZeroMeanGiveTheGather)
{
    const int r = 1, H = 5, W = 3, C = 2, L = 18;
    nt::Array img = randm({7, 5, 2}, 1);
    nt::Array basis = nt::dmat(L, L), mean = nt::dmat(L, 1), coef = nt::dmat(L, H * W);
    // With ones on the diagonal each coefficient is its own patch element times 1 plus zeros. That
    // holds because the image is finite; an infinity times 0 would give NaN.
    for (int e = 0; e < L; ++e) basis.pr()[e + e * L] = 1;
    nt::Array patches = nt::dmat(L, H * W);
    nt::Array a = nt::iscalar(r), b = nt::iscalar(H), c = nt::iscalar(W), d = nt::iscalar(C);
    // The patches come from patch_gather, so this test also needs that module.
    ASSERT_TRUE(nt::Module("patch_gather").call(0, {img, patches, a, b, c, d}).ok);
    ASSERT_TRUE(project(img, coef, r, H, W, C, basis, mean).ok);
    EXPECT_TRUE(coef.sameAs(patches));
}

TEST(PatchProject, SameBitsAsOnePositionAtATime)
{
    // K around the blocking of rows (4, 8, 12), positions around the blocks
    // of 4 and 32, Nb below L, rows of coefficients beyond K.
    struct Case { int r, H, W, C, K, Nb, extra_rows, extra_cols; };
    const Case cases[] = {
        {1, 5, 7, 1, 1, 9, 0, 0},   {1, 6, 6, 2, 3, 18, 2, 1},  {2, 9, 4, 3, 75, 75, 0, 0},
        {2, 8, 8, 3, 13, 40, 3, 2}, {0, 11, 3, 4, 5, 4, 1, 0},  {1, 3, 11, 1, 12, 7, 0, 1},
        {1, 4, 9, 1, 9, 9, 0, 0},   {3, 2, 17, 1, 8, 49, 1, 0}, {1, 33, 1, 2, 20, 0, 0, 0},
        {1, 1, 1, 1, 4, 9, 4, 4},
    };
    unsigned seed = 5;
    for (const Case& k : cases) {
        const int L = k.C * (2 * k.r + 1) * (2 * k.r + 1);
        nt::Array img = randm({size_t(k.H + 2 * k.r), size_t(k.W + 2 * k.r), size_t(k.C)}, seed++);
        nt::Array basis = randm({size_t(k.K), size_t(k.Nb)}, seed++);
        // Two elements more than a patch needs: a longer mean is accepted and its tail is ignored.
        nt::Array mean = randm({size_t(L) + 2, 1}, seed++);
        // Random starting values show that the module adds to coef instead of overwriting it, and
        // they also fill the spare rows and columns.
        nt::Array coef = randm({size_t(k.K + k.extra_rows), size_t(k.H * k.W + k.extra_cols)},
                               seed++);
        // The reference has to run before the module, which changes coef in place.
        const std::vector<double> want = reference(img, coef, k.r, k.H, k.W, k.C, basis, mean);
        ASSERT_TRUE(project(img, coef, k.r, k.H, k.W, k.C, basis, mean).ok);
        EXPECT_TRUE(nt::same_bits(want, coef)) << "r=" << k.r << " H=" << k.H << " W=" << k.W
                                           << " K=" << k.K << " Nb=" << k.Nb;
    }
}

TEST(PatchProject, AddsIntoTheCoefficientsEveryCall)
{
    // Small whole numbers: every sum is exact, so the second call doubles.
    const int r = 1, H = 4, W = 3, C = 2, L = 18, K = 7;
    // Differences reach at most 17 and basis values 9, so a sum of 18 products stays within 17 * 9
    // * 18 = 2754, far inside the range where doubles hold integers exactly.
    nt::Array img = randm({6, 5, 2}, 8, true), basis = randm({K, L}, 9, true),
              mean = randm({L, 1}, 10, true);
    nt::Array coef = nt::dmat(K + 2, H * W + 1);
    coef.pr()[K] = sentinel;                   // row K of column 0
    coef.pr()[coef.numel() - 1] = sentinel;    // the extra column
    ASSERT_TRUE(project(img, coef, r, H, W, C, basis, mean).ok);
    const std::vector<double> once = coef.values();
    ASSERT_TRUE(project(img, coef, r, H, W, C, basis, mean).ok);
    // Guards against an empty success: if every coefficient were 0, the doubling check would pass
    // without any work done.
    bool changed = false;
    for (size_t e = 0; e < coef.numel(); ++e) {
        const size_t m = e % (K + 2);
        // Skips the two spare rows of each column and everything from column H * W on; these must
        // be equal after both calls, not doubled.
        if (m >= size_t(K) || e >= size_t(H * W) * (K + 2)) {
            EXPECT_EQ(coef[e], once[e]) << e;   // beyond the written range
            continue;
        }
        EXPECT_EQ(coef[e], 2 * once[e]) << e;
        changed = changed || once[e] != 0;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(coef[K], sentinel);
    EXPECT_EQ(coef[coef.numel() - 1], sentinel);
}

TEST(PatchProject, MeanEqualToAPatchAddsNothingThere)
{
    const int r = 1, H = 3, W = 3, C = 1, L = 9, K = 5;
    nt::Array img = randm({5, 5, 1}, 11), basis = randm({K, L}, 12);
    nt::Array mean = nt::dmat(L, 1);
    for (int j = 0; j < 3; ++j)   // the patch of position (y, x) = (1, 2)
        for (int i = 0; i < 3; ++i) mean.pr()[j * 3 + i] = img[size_t((1 + i) + 5 * (2 + j))];
    nt::Array coef = filled(K, H * W, 0.5);
    ASSERT_TRUE(project(img, coef, r, H, W, C, basis, mean).ok);
    // Position (1, 2) is column 2 * 3 + 1 = 7. Its centred patch is all zeros, so the starting 0.5
    // must survive exactly.
    for (int m = 0; m < K; ++m) EXPECT_EQ(coef[(2 * 3 + 1) * K + m], 0.5);
    // Another position must have moved, or the check above would also pass for a module that does
    // nothing.
    EXPECT_NE(coef[0], 0.5);
}

TEST(PatchProject, NaNAndInfinityReachOnlyTheirPositions)
{
    const int r = 0, H = 3, W = 2, C = 1, K = 2;
    // With r = 0 and one plane each pixel is a whole patch, so pixel number p affects only
    // elements 2p and 2p + 1 of coef.
    nt::Array img = nt::dmat(3, 2, {1, std::numeric_limits<double>::quiet_NaN(), 2, 3,
                                    std::numeric_limits<double>::infinity(), 4});
    // The mean is 0 and the basis is (1, -2), so a pixel v gives the pair v, -2v: the last pixel,
    // 4, gives 4 and -8.
    nt::Array basis = nt::dmat(K, 1, {1, -2}), mean = nt::dmat(1, 1), coef = nt::dmat(K, 6);
    ASSERT_TRUE(project(img, coef, r, H, W, C, basis, mean).ok);
    EXPECT_EQ(coef[0], 1); EXPECT_EQ(coef[1], -2);
    EXPECT_TRUE(std::isnan(coef[2]) && std::isnan(coef[3]));
    EXPECT_EQ(coef[4], 2); EXPECT_EQ(coef[6], 3);
    // The infinity is pixel 4, hence elements 8 and 9; the factor -2 turns its sign in the second.
    EXPECT_EQ(coef[8], std::numeric_limits<double>::infinity());
    EXPECT_EQ(coef[9], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(coef[10], 4); EXPECT_EQ(coef[11], -8);
}

TEST(PatchProject, NoPositionsOrNoPlanesChangeNothing)
{
    struct Case { int H, W, C; size_t nb; };
    // Heights and widths may be zero or negative here, whereas a negative radius or plane count is
    // refused. With C = 0 the patch length is 0, so the basis may have no columns and nb must be
    // 0.
    const Case cases[] = {{0, 3, 1, 9}, {3, 0, 1, 9}, {-1, 4, 1, 9}, {3, -2, 1, 9}, {2, 2, 0, 0}};
    for (const Case& k : cases) {
        // One image element is far too few for radius 1, so these calls succeed only if the image
        // size does not matter when there is no work.
        nt::Array img = nt::dmat(1, 1), coef = filled(3, 4), before = coef.clone();
        nt::Array basis = randm({3, k.nb}, 2), mean = nt::dmat(9, 1);
        nt::Result res = project(img, coef, 1, k.H, k.W, k.C, basis, mean);
        ASSERT_TRUE(res.ok) << res.message;
        EXPECT_TRUE(coef.sameAs(before));
    }
}

TEST(PatchProject, RefusedInputLeavesTheArraysUnchanged)
{
    nt::Module m("patch_project");
    // r = 1, H = 2, W = 3, C = 1: Hp = 4, Wp = 5, L = 9, 6 positions.
    nt::Array img = randm({4, 5, 1}, 3), coef = filled(4, 6);
    nt::Array basis = randm({4, 9}, 4), mean = randm({9, 1}, 5);
    nt::Array r = nt::iscalar(1), H = nt::iscalar(2), W = nt::iscalar(3), C = nt::iscalar(1);
    nt::Array rn = nt::iscalar(-1), Cn = nt::iscalar(-1), dr = nt::dscalar(1);
    // Each is one off its limit: 10 basis columns for a patch of 9, 5 basis rows for 4 coefficient
    // rows, 8 mean elements for 9.
    nt::Array wide = randm({4, 10}, 6), tall = randm({5, 9}, 7), short_mean = nt::dmat(8, 1);
    // small has 19 of the 20 image elements and few has 5 of 6 columns. i32 has the right shape,
    // so only its class can be refused.
    nt::Array small = nt::dmat(19, 1), few = filled(4, 5), i32 = nt::make(mxINT32_CLASS, {4, 9});
    // Radius 300 gives a patch length of 601 * 601 = 361201, which is still allowed, so the short
    // mean is reported, ahead of the image that is too small as well. Radius 30000 gives 60001 *
    // 60001 = 3600120001, above 2^31-1, and the setting itself is refused.
    nt::Array big_r = nt::iscalar(300), huge_r = nt::iscalar(30000);
    const std::string p = "nanomex:patch_project:";
    const std::vector<nt::Refusal> cases = {
        {0, {img, coef, r, H, W, C, basis}, "nargin", "needs 8 arguments"},
        {0, {img, coef, dr, H, W, C, basis, mean}, "argClass", "argument 3 (radius)"},
        {0, {img, coef, r, H, W, C, i32, mean}, "argClass", "argument 7 (basis)"},
        {0, {img, coef, rn, H, W, C, basis, mean}, "setting", "argument 3 (radius) must be at least 0"},
        {0, {img, coef, r, H, W, Cn, basis, mean}, "setting", "argument 6 (planes) must be at least 0"},
        {0, {img, coef, r, H, W, C, wide, mean}, "argShape", "argument 7 (basis) may have at most 9 columns"},
        {0, {img, coef, r, H, W, C, tall, mean}, "argShape", "may have at most 4 rows"},
        {0, {img, coef, r, H, W, C, basis, short_mean}, "argSize", "argument 8 (mean) needs at least 9"},
        {0, {small, coef, r, H, W, C, basis, mean}, "argSize", "argument 1 (image) needs at least 20"},
        {0, {img, few, r, H, W, C, basis, mean}, "argShape", "at least 6 columns"},
        {0, {img, coef, big_r, H, W, C, basis, mean}, "argSize", "argument 8 (mean) needs at least 361201"},
        {0, {img, coef, huge_r, H, W, C, basis, mean}, "setting", "at most 2^31-1"},
    };
    nt::expect_refusals("patch_project", cases);
    const std::vector<const mxArray*> valid = {img, coef, r, H, W, C, basis, mean};
    // Argument 2 is updated while the others are read, so overlapping storage could change an
    // input halfway through the sums.
    nt::expect_shared_storage_refused(
        "patch_project", 0, valid, {2},
        {"image", "coefficients", "radius", "height", "width", "planes", "basis", "mean"});
    // arguments that are only read may share storage
    nt::SharedCall read_only(valid, 7, 8, nt::Lay::same_start);
    // Here basis and mean start at the same storage; neither is written, so the call has to
    // succeed.
    EXPECT_TRUE(m.callv(0, read_only.args).ok);
    // A requested result is refused even with valid arguments, since the coefficients are returned
    // in place.
    EXPECT_EQ(m.call(1, {img, coef, r, H, W, C, basis, mean}).id, p + "nargout");
}

} // namespace
