// squash_interp and the tanh table, through the stand-in host.
#include "harness.h"
#include "refusals.h"
#include "tanh_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Entry i of a table with the given step, computed independently.
double T(int i, double step) { return std::tanh(i * step - 10.0); }
// Step 0.1 puts entry 0 at x = -10, entry 100 at 0 and entry 200 at 10.
double Tm(int i) { return T(i, 0.1); }

// Expected values are written by hand from the position a = (x + 10) * 10. For 9.25 that is 192.5,
// halfway between entries 192 and 193. The comparison is exact, so even a last-bit difference in
// the module's arithmetic fails.
TEST(SquashInterp, WorkedPositions)
{
    nt::Module m("squash_interp");
    nt::Array x = nt::drow({9.25, 9.5, 10.5, -12, 0, -10, 10, 1, -3, inf, -inf});
    nt::Result r = m.call(1, {x});
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<double> want = {
        0.5 * Tm(193) + 0.5 * Tm(192),   // a = 192.5
        Tm(195),                         // whole-number position: exactly the entry
        Tm(200),                         // clamped to the top
        Tm(0),                           // clamped to the bottom
        Tm(100), Tm(0), Tm(200), Tm(110), Tm(70),
        Tm(200), Tm(0),                  // infinities clamp
    };
    // Must stop the test on a mismatch, since the loop below indexes the result by the length of
    // want.
    ASSERT_EQ(r.out[0].numel(), want.size());
    for (size_t e = 0; e < want.size(); ++e)
        EXPECT_EQ(r.out[0][e], want[e]) << "element " << e << " x = " << x[e];
    EXPECT_EQ(r.out[0].dims(), x.dims());
}

TEST(SquashInterp, InterpolatesLikeTheRuleEverywhere)
{
    // A fine sweep against the lookup rule written out with branches.
    std::vector<double> xs;
    // Runs past both ends of [-10, 10], so the clamps are exercised too.
    for (double v = -10.7; v <= 10.7; v += 0.0137) xs.push_back(v);
    nt::Array x = nt::dmat(xs.size(), 1, xs);
    nt::Result r = nt::Module("squash_interp").call(1, {x});
    ASSERT_TRUE(r.ok);
    for (size_t e = 0; e < xs.size(); ++e) {
        double a = (xs[e] + 10.0) * 10.0;
        // A NaN would land on 200 here, but the sweep holds none; NaN has its own test.
        if (!(a < 200)) a = 200; else if (!(a > 0)) a = 0;
        // At the top a = 200 gives i = 200 and k capped at 200, so d = 0 and the result is entry
        // 200 itself. Below it, a = 192.5 gives i = 192, k = 193, d = 0.5.
        int i = static_cast<int>(a), k = i + 1 > 200 ? 200 : i + 1;
        double d = k - a;
        ASSERT_EQ(r.out[0][e], (1.0 - d) * Tm(k) + d * Tm(i)) << xs[e];
        // Linear interpolation at step 0.1 is off by at most 0.1^2 / 8 times the largest second
        // derivative of tanh (about 0.77), roughly 0.001, which leaves a margin of two.
        ASSERT_NEAR(r.out[0][e], std::tanh(xs[e]), 2e-3);
    }
}

TEST(SquashInterp, NaNGivesNaN)
{
    // The ordinary value between the NaNs shows that they do not spill into a neighbouring
    // element.
    nt::Array x = nt::drow({nan, 0.5, -nan});
    nt::Result r = nt::Module("squash_interp").call(1, {x});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(std::isnan(r.out[0][0]));
    EXPECT_EQ(r.out[0][1], Tm(105));
    EXPECT_TRUE(std::isnan(r.out[0][2]));
}

TEST(SquashInterp, ResultHasTheArgumentsDimensions)
{
    nt::Module m("squash_interp");
    nanoMat<double> table(tanh_table::module_entries, 1);
    fill_tanh_table(table, tanh_table::module_step);
    // For the two shapes with a zero extent the element loops do not run, so the dimensions are
    // all that is compared.
    for (auto dims : {std::vector<size_t>{3, 4}, {2, 3, 4}, {0, 3}, {3, 0, 2}, {1, 1, 1, 5}}) {
        std::vector<mwSize> d(dims.begin(), dims.end());
        nt::Array x(nh_create_array(mxDOUBLE_CLASS, d.size(), d.data(), mxREAL));
        for (size_t e = 0; e < x.numel(); ++e) x.pr()[e] = 0.1 * e - 1;
        nt::Result r = m.call(0, {x});   // called as a statement: slot 1 still filled
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0].dims(), x.dims());
        for (size_t e = 0; e < x.numel(); ++e)
            EXPECT_EQ(r.out[0][e], tanh_lookup(x[e], table.data, 10.0, 200)) << e;
    }
}

TEST(SquashInterp, ArgumentIsUnchanged)
{
    nt::Array x = nt::drow({1, 2, nan, -inf});
    nt::Array before = x.clone();
    ASSERT_TRUE(nt::Module("squash_interp").call(1, {x}).ok);
    EXPECT_TRUE(x.sameAs(before));
}

TEST(SquashInterp, RefusedInput)
{
    nt::Module m("squash_interp");
    nt::Array d = nt::dscalar(1);
    nt::Array c = nt::make(mxDOUBLE_CLASS, {1, 2}, mxCOMPLEX);
    nt::Array s = nt::str("x");
    nt::Array i = nt::iscalar(3);
    nt::Array sp = nt::sparse(2, 2);
    // No elements, yet 2^31 rows, one more than a signed 32-bit extent can hold. The size_t cast
    // keeps the shift from overflowing int.
    nt::Array huge = nt::make(mxDOUBLE_CLASS, {size_t(1) << 31, 0});
    nt::Array hugeN = nt::make(mxDOUBLE_CLASS, {0, size_t(1) << 31});
    const std::vector<nt::Refusal> cases = {
        {1, {}, "nargin", "needs 1 argument (x), got 0"},
        {2, {d}, "nargout", "returns at most 1 result, 2 requested"},
        {1, {s}, "argClass", "argument 1 (x) must be a real full double array, got char"},
        {1, {i}, "argClass", "got int32"},
        {1, {c}, "argClass", "got complex double"},
        {1, {sp}, "argClass", "got a sparse array"},
        {1, {huge}, "argSize", "2^31 or more rows or columns"},
        {1, {hugeN}, "argSize", "2^31 or more rows or columns"},
    };
    nt::expect_refusals("squash_interp", cases);
    // Extra arguments are ignored.
    EXPECT_TRUE(m.call(1, {d, s}).ok);
}

TEST(SquashInterp, AllocationFailureIsReportedAsOutOfMemory)
{
    nt::Array x = nt::drow({1, 2, 3});
    long alive = nh_arrays_alive();
    // Set after x exists, so that the creation that fails is one made during the call.
    nh_fail_array_creation_at(1);
    nt::Result r = nt::Module("squash_interp").call(1, {x});
    nh_fail_array_creation_at(0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.id, "nanomex:outOfMemory");
    // The failed call must leave no array behind.
    EXPECT_EQ(nh_arrays_alive(), alive);
}

TEST(TanhTable, EveryArrayCodePathGivesTheRulesBits)
{
    // Positions on and between every entry, both clamps, the top, infinities,
    // NaN, signed zeros, and lengths that leave vector tails.
    std::vector<double> xs;
    // Ten points per table step, from -10.8 to 9.8; values at and above the top come from the list
    // below.
    for (int i = -30; i <= 2030; ++i) xs.push_back(-10.5 + i * 0.01);
    for (double v : {-0.0, 0.0, 10.0, -10.0, 9.95, 9.999999999, 1e300, -1e300, inf, -inf, nan})
        xs.push_back(v);
    nanoMat<double> table(tanh_table::module_entries, 1);
    fill_tanh_table(table, tanh_table::module_step);
    // The full list has 2061 + 11 = 2072 values, a multiple of four, so with four doubles to a
    // vector it leaves no tail. Lengths 1, 3 and 6 leave tails of 1, 3 and 2, and 0 must touch
    // nothing.
    for (std::ptrdiff_t n : {std::ptrdiff_t(xs.size()), std::ptrdiff_t(1), std::ptrdiff_t(3),
                             std::ptrdiff_t(6), std::ptrdiff_t(0)}) {
        std::vector<double> want(n), got(n);
        for (std::ptrdiff_t e = 0; e < n; ++e) want[e] = tanh_lookup(xs[e], table.data, 10.0, 200);
        auto same = [&](const char* path) {
            // Compares bytes because == would reject a matching NaN and accept -0 for 0. A failed
            // ASSERT leaves just this lambda, so the remaining paths are still tried.
            for (std::ptrdiff_t e = 0; e < n; ++e)
                ASSERT_TRUE(std::memcmp(&want[e], &got[e], sizeof(double)) == 0)
                    << path << " x = " << xs[e] << " want " << want[e] << " got " << got[e];
        };
        tanh_lookup_module_array(xs.data(), got.data(), n, table.data);
        same("dispatched");
        tanh_lookup_module_array_base(xs.data(), got.data(), n, table.data);
        same("baseline");
#if NANOMEX_HAVE_AVX2_PATH
        // Running AVX2 instructions on a processor without them would kill the whole test program.
        if (cpu_has_avx2()) {
            tanh_lookup_module_array_avx2(xs.data(), got.data(), n, table.data);
            same("avx2");
        }
#endif
    }
}

TEST(TanhTable, TrainerTableThroughMyTanh)
{
    nanoMat<double> table(tanh_table::trainer_entries, 1);
    fill_tanh_table(table, tanh_table::trainer_step);
    for (int i : {0, 1, 999, 1000, 1001, 2000}) EXPECT_EQ(table(i), T(i, 0.01)) << i;
    EXPECT_EQ(table(1000), 0.0);                                  // 0.01*1000 - 10 rounds to 0
    EXPECT_EQ(my_tanh(0.0, &table), 0.0);
    // Position (0.305 + 10) * 100 = 1030.5, so entries 1030 and 1031 weigh half each.
    EXPECT_EQ(my_tanh(0.305, &table), 0.5 * T(1030, 0.01) + 0.5 * T(1031, 0.01));
    EXPECT_EQ(my_tanh(12.0, &table), T(2000, 0.01));
    EXPECT_EQ(my_tanh(10.0, &table), T(2000, 0.01));
    EXPECT_EQ(my_tanh(-10.0, &table), T(0, 0.01));
    EXPECT_EQ(my_tanh(-inf, &table), T(0, 0.01));
    EXPECT_EQ(my_tanh(inf, &table), T(2000, 0.01));
    EXPECT_TRUE(std::isnan(my_tanh(nan, &table)));
    // Ties the helper T to a literal value of tanh(10), since the other expectations here use T
    // itself. A few units in the last place are allowed, as math libraries may round tanh
    // differently.
    EXPECT_DOUBLE_EQ(T(2000, 0.01), 0.9999999958776927);
}

} // namespace
