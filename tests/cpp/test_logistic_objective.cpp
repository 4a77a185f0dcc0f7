// logistic_objective through the stand-in host, against the sample-by-sample
// loops written out plainly, closed-form cases and finite differences.
#include "gradient_check.h"
#include "harness.h"
#include "network_fixtures.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using nt::Vec;

// One problem in the module's own layout: X is D x S and W is K x Wcols, both stored column by
// column, with labels y counted from 1 and one weight in w per sample. Wcols may exceed D; columns
// of W past D take no part in the scores.
struct Model {
    int D, K, S, Wcols;
    Vec X, y, W, w;
};

// The two results in the order the module returns them; dW has the shape of W, extra columns
// included.
struct Out {
    double f = 0;
    Vec dW;
};

// Works out f and dW one sample at a time: scores, softmax, log probability of the label, then the
// gradient. Results are compared bit for bit, so the order of every sum and the grouping of every
// product is part of the expected value; an algebraically equal rewrite can change the last bits.
// Scores must be finite, because an infinite largest score would give Inf - Inf in the shifted
// branch.
Out reference(const Model& n)
{
    const int D = n.D, K = n.K;
    Out o;
    o.dW.assign(size_t(K) * n.Wcols, 0.0);
    Vec p(K);
    for (int t = 0; t < n.S; ++t) {
        const double* x = n.X.data() + size_t(D) * t;
        for (int k = 0; k < K; ++k) {
            p[k] = 0;
            for (int m = 0; m < D; ++m) p[k] = x[m] * n.W[k + K * m] + p[k];
        }
        // The raw scores are kept because p is overwritten by the exponentials, and the shifted
        // branch has to start again from them.
        Vec s = p;
        double sum = 0;
        for (int k = 0; k < K; ++k) { p[k] = std::exp(s[k]); sum += p[k]; }
        for (int k = 0; k < K; ++k) p[k] /= sum;
        // The cast truncates before the shift to a 0-based class, so a label of 2.7 selects class
        // index 1.
        int c = static_cast<int>(n.y[t]) - 1;
        double lp;
        // Three ways out of the plain form: the sum overflows (a score of 1000), every exponential
        // underflows (all scores -800), or only the label's does (scores 0 and -800 with label 2).
        if (std::isfinite(sum) && sum != 0 && p[c] != 0) {
            lp = std::log(p[c]);
        } else {   // the guarded form: the largest score subtracted
            double top = s[0];
            for (double v : s) top = std::max(top, v);
            sum = 0;
            for (int k = 0; k < K; ++k) { p[k] = std::exp(s[k] - top); sum += p[k]; }
            for (int k = 0; k < K; ++k) p[k] /= sum;
            // Taken from the scores, not from p[c], which may still be 0 after the shift. For
            // scores 0 and -800 with label 2: top = 0, sum = 1, so lp = -800 - ln 1 = -800.
            lp = (s[c] - top) - std::log(sum);
        }
        o.f = lp * n.w[t] + o.f;
        // The label's row first gains the whole w * x, and the loop below then takes p * w * x
        // from every row, the label's included. Folding both into (1 - p) would round differently.
        for (int m = 0; m < D; ++m) o.dW[c + K * m] = n.w[t] * x[m] + o.dW[c + K * m];
        for (int k = 0; k < K; ++k)
            for (int m = 0; m < D; ++m)
                o.dW[k + K * m] = o.dW[k + K * m] - (p[k] * n.w[t]) * x[m];
    }
    return o;
}

// Random problem for a given seed. extra_cols widens W beyond the D columns that are used, and D =
// 0 passes 1 instead of a zero square root when W is drawn.
Model random_model(int D, int K, int S, unsigned seed, int extra_cols = 0)
{
    nt::Draws draw(seed, K);
    const int Wc = D + extra_cols;
    Model n{D, K, S, Wc, Vec(size_t(D) * S), Vec(S), Vec(size_t(K) * Wc), Vec(S)};
    draw.normal(n.X);
    draw.normal(n.W, 1.0, std::sqrt(D > 0 ? D : 1));
    draw.labels(n.y);
    draw.weights(n.w);
    return n;
}

// The host arrays for one Model. y is passed as a column and w as a row, while other tests here
// pass y as a row, so both orientations get exercised.
struct Call {
    nt::Array X, y, W, w;
    explicit Call(const Model& n)
        : X(nt::dmat(n.D, n.S, n.X)), y(nt::dmat(n.S, 1, n.y)), W(nt::dmat(n.K, n.Wcols, n.W)),
          w(nt::dmat(1, n.S, n.w))
    {
    }
    // With nlhs = 1 only f is asked for, which is all the difference quotients need.
    nt::Result run(int nlhs = 2) const
    {
        return nt::Module("logistic_objective").call(nlhs, {X, y, W, w});
    }
};

TEST(LogisticObjective, SameBitsAsThePlainLoops)
{
    // extra is the number of surplus columns of W. The edge shapes include no inputs (every score
    // is 0, so each of 3 classes has probability 1/3 and dW is a 3 x 1 zero), no samples, and a
    // single class.
    struct Shape { int D, K, S, extra; };
    const Shape shapes[] = {{2, 2, 3, 0},   {784, 10, 600, 0}, {300, 7, 257, 2}, {1, 1, 5, 0},
                            {0, 3, 4, 1},   {5, 13, 9, 0},     {3, 4, 0, 0},     {257, 3, 1, 0}};
    unsigned seed = 1;
    for (const Shape& sh : shapes) {
        Model n = random_model(sh.D, sh.K, sh.S, seed++, sh.extra);
        Out want = reference(n);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok) << r.message;
        SCOPED_TRACE(testing::Message() << sh.D << "x" << sh.K << "x" << sh.S << "+" << sh.extra);
        EXPECT_TRUE(nt::same_bits(r.out[0], {want.f})) << r.out[0][0] << " vs " << want.f;
        EXPECT_EQ(r.out[1].dims(), (std::vector<size_t>{size_t(sh.K), size_t(n.Wcols)}));
        EXPECT_TRUE(nt::same_bits(r.out[1], want.dW));
    }
}

TEST(LogisticObjective, WorkedSampleAndClosedForms)
{
    // D = 2, K = 2, W zero, x = (1, 2), label 2, weight 3.
    nt::Module m("logistic_objective");
    nt::Result r = m.call(2, {nt::dcol({1, 2}), nt::dscalar(2), nt::dmat(2, 2), nt::dscalar(3)});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.out[0][0], 3 * std::log(0.5));
    // Both scores are 0, so each probability is 1/2. Row 1 gets -(0.5 * 3) * x = (-1.5, -3) and
    // row 2 gets 3x - 1.5x = (1.5, 3), listed column by column.
    EXPECT_EQ(r.out[1].values(), (Vec{-1.5, 1.5, -3, 3}));

    // K = 1: f is 0 and dW is zero up to rounding.
    Model one = random_model(6, 1, 10, 7);
    r = Call(one).run();
    ASSERT_TRUE(r.ok);
    // The only class has probability exactly 1 and ln 1 = 0, so f is exact. In dW, w * x is added
    // to a running sum and then subtracted again, which can leave rounding behind, hence the
    // tolerance below.
    EXPECT_EQ(r.out[0][0], 0.0);
    for (double v : r.out[1].values()) EXPECT_NEAR(v, 0.0, 1e-14);

    // S = 0, also with an empty W.
    for (int K : {3, 0}) {
        // K = 0 is possible here only because there are no labels to check against 1..K; dW must
        // still come back as 0 x 5.
        Model none = random_model(4, K, 0, 8, 1);
        r = Call(none).run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.out[0][0], 0.0);
        EXPECT_EQ(r.out[1].dims(), (std::vector<size_t>{size_t(K), 5}));
        for (double v : r.out[1].values()) EXPECT_EQ(v, 0.0);
    }
}

TEST(LogisticObjective, GradientMatchesCentralDifferences)
{
    Model n = random_model(4, 3, 7, 21, 1);   // an extra column: gradient 0, f unaffected
    nt::Result r = Call(n).run();
    ASSERT_TRUE(r.ok);
    // Each evaluation rebuilds the arrays from a copy of the model with the perturbed W, so n and
    // the gradient under test stay untouched.
    nt::expect_central_differences(n.W, r.out[1], [&](const Vec& V) {
        Model m = n;
        m.W = V;
        return Call(m).run(1).out[0][0];
    }, "W");
    // Elements 12 to 14, the fifth column of W, which has no matching row in X.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.out[1][k + 3 * 4], 0.0);
}

TEST(LogisticObjective, LabelsTruncateAndSampleWeightsCount)
{
    Model n = random_model(3, 3, 4, 31);
    n.y = {2, 1, 3, 2};
    Model frac = n;
    // 3.99 is above K = 3 but truncates to 3, so it must be accepted as a label.
    frac.y = {2.7, 1.5, 3.99, 2.9};
    nt::Result a = Call(n).run(), b = Call(frac).run();
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_TRUE(a.out[0].sameAs(b.out[0]));
    EXPECT_TRUE(a.out[1].sameAs(b.out[1]));

    // A fifth sample of weight 0 contributes only zeros. The comparison is by value rather than by
    // bits, since adding zeros may change the sign of a zero.
    Model more = n;
    more.S = 5;
    more.X.insert(more.X.end(), {4.0, -1.0, 0.5});
    more.y.push_back(3);
    more.w.push_back(0.0);
    nt::Result c = Call(more).run();
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.out[0][0], a.out[0][0]);
    for (size_t e = 0; e < a.out[1].numel(); ++e) EXPECT_EQ(c.out[1][e], a.out[1][e]);

    // Weights do not enter the probabilities and rounding to nearest is symmetric in sign, so
    // negating them all must negate f and dW exactly.
    Model neg = n;
    for (double& v : neg.w) v = -v;
    nt::Result d = Call(neg).run();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.out[0][0], -a.out[0][0]);
    for (size_t e = 0; e < a.out[1].numel(); ++e) EXPECT_EQ(d.out[1][e], -a.out[1][e]);
}

TEST(LogisticObjective, ExtremeScoresStayFinite)
{
    nt::Module m("logistic_objective");
    // One input x = 1000: scores 1000 and 0, and 0 and 1000 (the largest
    // score last, where the shift by the largest must find it).
    struct Case { Vec W; double label, f; Vec dW; };
    // In the second case the probabilities are (1, 0) and the label is class 2: f = 0 - 1000, row
    // 1 of dW is -1 * 1000 and row 2 is +1000.
    const Case cases[] = {
        {{1, 0}, 1, 0, {0, 0}},
        {{1, 0}, 2, -1000, {-1000, 1000}},
        {{0, 1}, 2, 0, {0, 0}},
        {{0, 1}, 1, -1000, {1000, -1000}},
    };
    for (const Case& k : cases) {
        nt::Result r = m.call(2, {nt::dscalar(1000), nt::dscalar(k.label),
                                  nt::dcol({k.W[0], k.W[1]}), nt::dscalar(1)});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0][0], k.f) << k.W[0] << " " << k.label;
        EXPECT_EQ(r.out[1].values(), k.dW) << k.W[0] << " " << k.label;
    }
    // Scores 0 and -800 (x = 800, W = (0, -1)): class 2 underflows to probability 0.
    nt::Result r = m.call(2, {nt::dscalar(800), nt::dscalar(2), nt::dcol({0, -1}), nt::dscalar(1)});
    ASSERT_TRUE(r.ok);
    // The sum of exponentials is an ordinary 1 here, so looking at the sum alone would not reveal
    // the problem; the logarithm of the label's probability would be -Inf.
    EXPECT_EQ(r.out[0][0], -800.0);
    EXPECT_EQ(r.out[1].values(), (Vec{-800, 800}));
    // Both scores -800: the plain sum is 0.
    r = m.call(2, {nt::dscalar(800), nt::dscalar(1), nt::dcol({-1, -1}), nt::dscalar(2)});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.out[0][0], 2 * std::log(0.5), 1e-15);
    // Each probability is 1/2 and the weight is 2: row 1 is 1600 - 800, row 2 is -800.
    EXPECT_EQ(r.out[1].values(), (Vec{800, -800}));
}

// Scores that overflow to +-Inf (x = (1e308, 1e308)): the probabilities are
// the softmax limit, shared equally by the classes at the largest score and
// 0 elsewhere (every class alike when all scores are -Inf), so f and dW are
// the limit's values, not Inf - Inf.
TEST(LogisticObjective, InfiniteScoresGiveTheSoftmaxLimit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double third = 1.0 / 3, x = 1e308;
    nt::Module m("logistic_objective");
    // W is K x 2 in column order, so {1, -1, 1, -1} gives class 1 the weights (1, 1) and a score
    // of 2e308, beyond the largest double. Where the label's probability is 0 in the limit, f is
    // -Inf but dW stays finite.
    struct Case { int K; Vec W; double label, f; Vec dW; };
    const Case cases[] = {
        // scores +Inf, -Inf
        {2, {1, -1, 1, -1}, 1, 0.0, {0, 0, 0, 0}},
        {2, {1, -1, 1, -1}, 2, -inf, {-1e308, 1e308, -1e308, 1e308}},
        // scores -Inf, +Inf: the largest last
        {2, {-1, 1, -1, 1}, 2, 0.0, {0, 0, 0, 0}},
        // scores +Inf, +Inf, 0: two classes share the probability
        {3, {1, 1, 0, 1, 1, 0}, 1, std::log(0.5), {5e307, -5e307, 0, 5e307, -5e307, 0}},
        {3, {1, 1, 0, 1, 1, 0}, 3, -inf, {-5e307, -5e307, 1e308, -5e307, -5e307, 1e308}},
        // every score -Inf: every class alike
        {1, {-1, -1}, 1, 0.0, {0, 0}},
        {2, {-1, -1, -1, -1}, 1, std::log(0.5), {5e307, -5e307, 5e307, -5e307}},
        {3, {-1, -1, -1, -1, -1, -1}, 3, std::log(third),
         {-(third * x), -(third * x), x - third * x, -(third * x), -(third * x), x - third * x}},
    };
    for (const Case& k : cases) {
        nt::Result r = m.call(2, {nt::dcol({1e308, 1e308}), nt::dscalar(k.label),
                                  nt::dmat(k.K, 2, k.W), nt::dscalar(1)});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0][0], k.f) << k.K << " " << k.W[0] << " " << k.label;
        EXPECT_EQ(r.out[1].values(), k.dW) << k.K << " " << k.W[0] << " " << k.label;
    }
    // Many classes tied at +Inf (Fashion-MNIST has ten), the others at 0: the
    // class asked for has ln p = ln(1/n) exactly, which -ln(n) is not for 7 or 10.
    for (int tied : {7, 10}) {
        // c is the 0-based index of the last tied class, the same class as the 1-based label
        // `tied` passed below.
        const int K = 10, c = tied - 1;
        // Confirms that the two formulas really differ for this count; otherwise the bit
        // comparison could not tell them apart.
        ASSERT_NE(std::log(1.0 / tied), -std::log(double(tied)));
        Vec W(2 * K, 0.0);
        for (int k = 0; k < tied; ++k) W[k] = W[k + K] = 1;
        nt::Result r = m.call(2, {nt::dcol({x, x}), nt::dscalar(tied), nt::dmat(K, 2, W),
                                  nt::dscalar(1)});
        ASSERT_TRUE(r.ok);
        SCOPED_TRACE(testing::Message() << tied << " of " << K << " classes tied");
        EXPECT_TRUE(nt::same_bits(r.out[0], {std::log(1.0 / tied)})) << r.out[0][0];
        Vec dW(2 * K);
        // e % K is the class, in either column. The label's row is x - x/n, the other tied rows
        // are -x/n, and the untied rows are 0.
        for (int e = 0; e < 2 * K; ++e)
            dW[e] = (e % K == c ? x : 0.0) - (e % K < tied ? 1.0 / tied : 0.0) * x;
        EXPECT_EQ(r.out[1].values(), dW);
    }
}

TEST(LogisticObjective, OnlyTheRequestedResults)
{
    Model n = random_model(5, 4, 7, 41);
    Call call(n);
    nt::Result all = call.run(2);
    ASSERT_TRUE(all.ok);
    // Asking for 0 results still yields f, as MATLAB does for its default answer. The count of
    // live arrays may grow by that one alone, so no gradient array may be left behind.
    for (int nlhs : {0, 1}) {
        long alive = nh_arrays_alive();
        nt::Result r = call.run(nlhs);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.out.size(), 1u);
        EXPECT_TRUE(r.out[0].sameAs(all.out[0]));
        EXPECT_EQ(nh_arrays_alive(), alive + 1);
    }
}

TEST(LogisticObjective, RefusedInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    nt::Module m("logistic_objective");
    // A valid call with D = 3, S = 2, K = 2. Each case below spoils one thing about it, so the
    // identifier and message can only come from the check being tested.
    nt::Array X = nt::dmat(3, 2, {1, 2, 3, 4, 5, 6});
    nt::Array y = nt::drow({1, 2});
    nt::Array W = nt::dmat(2, 3);
    nt::Array w = nt::drow({1, 1});
    nt::Array W_narrow = nt::dmat(2, 2), W_none = nt::dmat(0, 3);
    nt::Array y_short = nt::dscalar(1), w_short = nt::dscalar(1);
    nt::Array s = nt::str("ab"), sp = nt::sparse(2, 3), i32 = nt::imat(1, 2, {1, 2});
    nt::Array c = nt::make(mxDOUBLE_CLASS, {1, 2}, mxCOMPLEX);
    // 0.5 truncates to 0, below the first class, and 3 exceeds K = 2. NaN makes every ordered
    // comparison false, so a test for label < 1 or label > K would miss it.
    nt::Array y0 = nt::drow({0.5, 1}), y3 = nt::drow({1, 3}), yn = nt::drow({nan, 1});
    const std::vector<nt::Refusal> cases = {
        {3, {X, y, W, w}, "nargout", "returns at most 2 results, 3 requested"},
        {2, {X, y, W}, "nargin", "needs 4 arguments (X, y, W, wt), got 3"},
        {1, {s, y, W, w}, "argClass", "argument 1 (X) must be a real full double array"},
        {1, {X, i32, W, w}, "argClass", "argument 2 (y)"},
        {1, {X, y, sp, w}, "argClass", "argument 3 (W)"},
        {1, {X, y, W, c}, "argClass", "argument 4 (wt)"},
        {1, {X, y, W_narrow, w}, "argShape", "argument 3 (W) needs at least 3 columns (one per row of X), got 2"},
        {1, {X, y, W_none, w}, "argShape", "argument 3 (W) needs at least 1 row"},
        {1, {X, y_short, W, w}, "argSize", "argument 2 (y) needs at least 2 elements"},
        {1, {X, y, W, w_short}, "argSize", "argument 4 (wt) needs at least 2 elements"},
        {1, {X, y0, W, w}, "labelRange", "element 1 is 0.5"},
        {1, {X, y3, W, w}, "labelRange", "element 2 is 3; every label must lie in 1..2"},
        {1, {X, yn, W, w}, "labelRange", "element 1 is nan"},
    };
    nt::expect_refusals("logistic_objective", cases);
}

} // namespace
