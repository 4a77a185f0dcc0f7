// perceptron_train through the stand-in host, against the pass written out
// step by step (scaled copies and all), and the worked cases.
#include "harness.h"
#include "network_fixtures.h"
#include "refusals.h"
#include "tanh_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using nt::Net;
using nt::random_net;
using nt::Vec;

// What one pass leaves behind: f summed over all samples, the steps dW2 and dW1 of the last sample
// alone and before any rate is applied, and the weights after the last update.
struct Out {
    double f = 0;
    Vec dW2, dW1, W2, W1;
};

// One pass, each step in its own loop, in the order of the description.
Out reference(const Net& n)
{
    // Arrays are stored by column, as the host keeps them: X is D by S, W1 is H by D, W2 is K by
    // H, so X[m + D * t] is input m of sample t.
    const int D = n.D, H = n.H, K = n.K;
    nanoMat<double> table(tanh_table::trainer_entries, 1);
    fill_tanh_table(table, tanh_table::trainer_step);
    Out o;
    // The pass trains these copies, so the caller's net keeps its starting weights and can still
    // be handed to the module afterwards.
    o.W2 = n.W2;
    o.W1 = n.W1;
    Vec& W2 = o.W2;
    Vec& W1 = o.W1;
    o.dW2.assign(W2.size(), 0.0);
    o.dW1.assign(W1.size(), 0.0);
    Vec& dW2 = o.dW2;
    Vec& dW1 = o.dW1;
    Vec h(H), slope(H), p(K), delta(K), back(H);
    double f = 0.0;
    for (int t = 0; t < n.S; ++t) {
        for (int j = 0; j < H; ++j) h[j] = 0.0;
        for (int m = 0; m < D; ++m)
            for (int j = 0; j < H; ++j) h[j] = n.X[m + D * t] * W1[j + H * m] + h[j];
        // The slope is taken from the tabulated h, not from an exact tanh, so an error in the
        // table carries into the W1 step as well.
        for (int j = 0; j < H; ++j) {
            h[j] = my_tanh(h[j], &table);
            slope[j] = 1 - h[j] * h[j];
        }
        for (int k = 0; k < K; ++k) p[k] = 0.0;
        for (int j = 0; j < H; ++j)
            for (int k = 0; k < K; ++k) p[k] = W2[k + K * j] * h[j] + p[k];
        // The raw scores must be kept here: the next loop overwrites p with exponentials, and the
        // fallback below starts again from the scores.
        Vec s = p;
        double sum = 0.0;
        for (int k = 0; k < K; ++k) { p[k] = std::exp(p[k]); sum = sum + p[k]; }
        for (int k = 0; k < K; ++k) p[k] = p[k] / sum;
        // The cast drops the fraction before 1 is taken off: label 2.7 gives 2, then index 1. The
        // pass makes no range check, so labels must lie in 1..K.
        int c = static_cast<int>(n.y[t]) - 1;
        double lp;
        // The plain quotient fails when the exponentials leave the range of a double. A score of
        // 1000 makes sum infinite; scores 0 and -800 leave sum at 1 but p[c] at 0, whose log would
        // be minus infinity.
        if (std::isfinite(sum) && sum != 0 && p[c] != 0) {
            lp = std::log(p[c]);
        } else {
            double top = s[0];
            for (double v : s) top = std::max(top, v);
            // With the largest score subtracted, the largest exponential is exp(0) = 1, so for
            // finite scores sum lies between 1 and K and the division is well defined.
            sum = 0;
            for (int k = 0; k < K; ++k) { p[k] = std::exp(s[k] - top); sum += p[k]; }
            for (int k = 0; k < K; ++k) p[k] /= sum;
            // Taken from the scores and not from p[c], which may still be 0 after the shift:
            // scores 0 and -800 with the second class give -800 - log(1) = -800.
            lp = (s[c] - top) - std::log(sum);
        }
        const double wt = n.w[t];
        f = lp * wt + f;
        // Multiplying is not the same as assigning 0: a negative step leaves -0, and an infinite
        // or NaN step leaves NaN. The steps are compared bit for bit, so this form matters.
        for (double& v : dW2) v = v * 0.0;
        // The gradient for W2 is built in two rounded stages, first the labelled class's wt * h,
        // then wt * p * h taken from every class. Folding them into wt * (1 - p) * h could change
        // the last bits.
        for (int j = 0; j < H; ++j) dW2[c + K * j] = wt * h[j] + dW2[c + K * j];
        for (int j = 0; j < H; ++j)
            for (int k = 0; k < K; ++k) dW2[k + K * j] = dW2[k + K * j] - (wt * p[k]) * h[j];
        for (int k = 0; k < K; ++k) delta[k] = -p[k];
        delta[c] = delta[c] + 1.0;
        // The error is carried back through W2 as it stood for the forward step, so this has to
        // come before W2 is updated at the end of the sample.
        for (int j = 0; j < H; ++j) {
            back[j] = 0.0;
            for (int k = 0; k < K; ++k) back[j] = W2[k + K * j] * delta[k] + back[j];
        }
        for (double& v : dW1) v = v * 0.0;
        for (int m = 0; m < D; ++m)
            for (int j = 0; j < H; ++j)
                dW1[j + H * m] = ((wt * back[j]) * slope[j]) * n.X[m + D * t] + dW1[j + H * m];
        // f is a running sum, so order counts: the sample's likelihood term first, then W2's
        // penalties, then W1's, each in storage order and on the weights before this sample's
        // update.
        for (size_t e = 0; e < W2.size(); ++e) {
            f = f - (W2[e] * 0.0001) * W2[e];
            dW2[e] = dW2[e] - W2[e] * 0.0002;
        }
        for (size_t e = 0; e < W1.size(); ++e) {
            f = f - (W1[e] * 0.0001) * W1[e];
            dW1[e] = dW1[e] - W1[e] * 0.0002;
        }
        // These copies take a second 0.0002 of each weight off the steps, which then hold 0.0004
        // of it in all, while f is charged 0.0001 of its square once. They are rounded separately
        // from the first share.
        Vec c2 = W2, c1 = W1;   // scaled copies
        for (double& v : c2) v = 0.0002 * v;
        for (double& v : c1) v = 0.0002 * v;
        for (size_t e = 0; e < W2.size(); ++e) dW2[e] = dW2[e] - c2[e];
        for (size_t e = 0; e < W1.size(); ++e) dW1[e] = dW1[e] - c1[e];
        // The rate goes into copies, so the steps returned stay unscaled. W1 moves at four times
        // the rate of W2: with rate 0.1, a W1 step of -0.5 changes the weight by -0.2.
        Vec u2 = dW2, u1 = dW1;
        for (double& v : u2) v = n.rate * v;
        for (double& v : u1) v = (n.rate * 4.0) * v;
        // Both updates come last, once nothing in this sample needs the old weights; the next
        // sample then starts from the new ones.
        for (size_t e = 0; e < W2.size(); ++e) W2[e] = u2[e] + W2[e];
        for (size_t e = 0; e < W1.size(); ++e) W1[e] = u1[e] + W1[e];
    }
    o.f = f;
    return o;
}

// Fresh host arrays for one call; W2 and W1 are written in place.
struct Call : nt::NetArrays {
    using NetArrays::NetArrays;
    // A run trains this object's own W2 and W1, although the method is const. A second run would
    // go on from the first one's result, so the tests build a new Call for each run they compare.
    nt::Result run(int nlhs = 3) const
    {
        return nt::Module("perceptron_train").call(nlhs, {X, y, W2, W1, w, rate});
    }
};

// By hand: h = tanh(0.3) = 0.29131, the scores are 0.14566 and -0.14566, and p = (0.57232,
// 0.42768). f is ln 0.42768 = -0.849374 less 0.0001 * (0.25 + 0.25 + 0.09) = 0.000059.
TEST(PerceptronTrain, WorkedSample)
{
    Net n{1, 1, 2, 1, {1}, {2}, {0.5, -0.5}, {0.3}, {1}, 0.1};
    Call call(n);
    nt::Result r = call.run();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NEAR(r.out[0][0], -0.849433068, 1e-9);
    EXPECT_NEAR(r.out[1][0], -0.166923292, 1e-9);
    EXPECT_NEAR(r.out[1][1], 0.166923292, 1e-9);
    // The error carried back is -0.57232, times the slope 0.91514 gives -0.52375, and the decay
    // 0.0004 * 0.3 brings it to -0.52387.
    EXPECT_NEAR(r.out[2][0], -0.523868854, 1e-9);
    EXPECT_NEAR(call.W2[0], 0.483307671, 1e-9);
    EXPECT_NEAR(call.W2[1], -0.483307671, 1e-9);
    // 0.3 + 4 * 0.1 * -0.523869 = 0.090452, which shows the fourfold rate of W1.
    EXPECT_NEAR(call.W1[0], 0.0904524584, 1e-10);
}

// No tolerance here: a sum regrouped or taken in another order can fail this test even where the
// result is just as accurate. The pass in reference() fixes the order of operations.
TEST(PerceptronTrain, SameBitsAsTheStepByStepPass)
{
    struct Shape { int D, H, K, S; };
    // Besides ordinary sizes, the shapes take each of D, H and S to 0 once, and K down to 1. With
    // H = 0 all scores are 0 and every class gets 1/K; with S = 0 the loop never runs.
    const Shape shapes[] = {{5, 3, 4, 7}, {30, 13, 10, 40}, {1, 1, 1, 1}, {0, 2, 3, 4},
                            {4, 0, 3, 5}, {9, 8, 2, 25},    {3, 4, 5, 0}};
    unsigned seed = 1;
    for (const Shape& sh : shapes) {
        Net n = random_net(sh.D, sh.H, sh.K, sh.S, seed++);
        Out want = reference(n);
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok) << r.message;
        SCOPED_TRACE(testing::Message() << sh.D << "x" << sh.H << "x" << sh.K << "x" << sh.S);
        EXPECT_TRUE(nt::same_bits(r.out[0], {want.f})) << r.out[0][0] << " vs " << want.f;
        // The dimensions are checked apart from the values, since an empty result holds no values
        // to compare: H = 0 with K = 3 must still come back as 3 by 0.
        EXPECT_EQ(r.out[1].dims(), (std::vector<size_t>{size_t(sh.K), size_t(sh.H)}));
        EXPECT_TRUE(nt::same_bits(r.out[1], want.dW2));
        EXPECT_EQ(r.out[2].dims(), (std::vector<size_t>{size_t(sh.H), size_t(sh.D)}));
        EXPECT_TRUE(nt::same_bits(r.out[2], want.dW1));
        EXPECT_TRUE(nt::same_bits(call.W2, want.W2));
        EXPECT_TRUE(nt::same_bits(call.W1, want.W1));
    }
}

TEST(PerceptronTrain, FTakesThePenaltiesInStorageOrder)
{
    // f meets W1's penalties four at a time where H >= 4. With W2 zero and
    // the sample's weight zero, f is still 0 when W1's first four come: one
    // of about 1.44 and three of under half a unit in its last place. In
    // storage order the three small ones are lost one at a time; taken in an
    // order that puts them first, together they move f by one unit, and the
    // rest of the penalties (about 1e-3) keep f between 1 and 2, where that
    // unit stays. H = 4 and 8: whole vectors; 5, 7 and 13: a scalar tail too.
    const double small = 8.2e-7;   // penalty 6.7e-17, 0.3 units of 1.44's last place
    unsigned seed = 91;
    for (int H : {4, 5, 7, 8, 13}) {
        Net n = random_net(3, H, 3, 1, seed++);
        // Zero W2 makes its penalties 0, so nothing has reached f before W1's first element.
        std::fill(n.W2.begin(), n.W2.end(), 0.0);
        n.w[0] = 0.0;
        n.W1[0] = 120.0;
        n.W1[1] = n.W1[2] = n.W1[3] = small;
        const Out want = reference(n);
        // Guards the construction itself: outside 1 to 2 the last place of f has another size, and
        // the small penalties would no longer tell the two orders apart.
        ASSERT_TRUE(want.f < -1.0 && want.f > -2.0) << want.f;
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(nt::same_bits(r.out[0], {want.f}))
            << "H = " << H << ": " << r.out[0][0] << " vs " << want.f << " (difference "
            << r.out[0][0] - want.f << ")";
        EXPECT_TRUE(nt::same_bits(call.W1, want.W1)) << "H = " << H;
    }
}

TEST(PerceptronTrain, FTakesEachPenaltyAsWeightTimesCoefficientTimesWeight)
{
    // One weight of 120 and every other weight 0, sample weight 0: f is that
    // one penalty, -(120*0.0001)*120, which (120*120)*0.0001 misses by a unit
    // in its last place. In W2 (first and last element), and in W1 where the
    // test above does not put it: the units past the last group of four.
    const double v = 120.0;
    ASSERT_NE((v * 0.0001) * v, (v * v) * 0.0001);
    struct Case { const char* what; int H; bool in_W2; int e; };
    const Case cases[] = {{"W2(1, 1)", 3, true, 0}, {"W2(3, 3)", 3, true, 8},
                          {"W1(5, 2) of 5 units", 5, false, 9}, {"W1(7, 1) of 7 units", 7, false, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Net n = random_net(2, k.H, 3, 1, 95);
        std::fill(n.W2.begin(), n.W2.end(), 0.0);
        std::fill(n.W1.begin(), n.W1.end(), 0.0);
        (k.in_W2 ? n.W2 : n.W1)[k.e] = v;
        n.w[0] = 0.0;
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(nt::same_bits(r.out[0], {-((v * 0.0001) * v)})) << r.out[0][0];
        const Out want = reference(n);
        EXPECT_TRUE(nt::same_bits(call.W2, want.W2));
        EXPECT_TRUE(nt::same_bits(call.W1, want.W1));
    }
}

TEST(PerceptronTrain, EachSampleSeesTheUpdateBeforeIt)
{
    // Two samples in one call train the weights exactly as two calls of one sample.
    Net n = random_net(4, 3, 3, 2, 61);
    Call both(n);
    nt::Result r = both.run();
    ASSERT_TRUE(r.ok);

    // The first sample alone: one column of D = 4 inputs, with its label and weight.
    Net first = n;
    first.S = 1;
    first.X.resize(4);
    first.y.resize(1);
    first.w.resize(1);
    Call one(first);
    nt::Result r1 = one.run();
    ASSERT_TRUE(r1.ok);
    Net second = n;
    second.S = 1;
    second.X.erase(second.X.begin(), second.X.begin() + 4);
    second.y.erase(second.y.begin());
    second.w.erase(second.w.begin());
    // The second net starts from what the first call trained, so that call must have run before
    // these two lines.
    second.W2 = one.W2.values();
    second.W1 = one.W1.values();
    Call two(second);
    nt::Result r2 = two.run();
    ASSERT_TRUE(r2.ok);
    EXPECT_TRUE(both.W2.sameAs(two.W2));
    EXPECT_TRUE(both.W1.sameAs(two.W1));
    // The steps returned are those of the last sample, so they match the second call's and are not
    // a sum over both.
    EXPECT_TRUE(r.out[1].sameAs(r2.out[1]));
    EXPECT_TRUE(r.out[2].sameAs(r2.out[2]));
    // Only close, not bit for bit: the single call adds the second sample's terms one by one onto
    // the first's f, while here two finished sums are added.
    EXPECT_NEAR(r.out[0][0], r1.out[0][0] + r2.out[0][0], 1e-12);
    // ... and not as if both had seen the starting weights.
    Net second_old = second;
    // If the second sample's update did not depend on the first's, the checks above would also
    // hold for a trainer that ignores the order; this shows that the data tells the two apart.
    second_old.W2 = n.W2;
    second_old.W1 = n.W1;
    Call stale(second_old);
    ASSERT_TRUE(stale.run().ok);
    EXPECT_FALSE(both.W1.sameAs(stale.W1));
}

TEST(PerceptronTrain, ClosedFormCases)
{
    nanoMat<double> table(tanh_table::trainer_entries, 1);
    fill_tanh_table(table, tanh_table::trainer_step);
    // All weights zero, K = 2, one sample of class 1, weight 1.
    {
        // Zero W1 gives h = 0 and so no W2 step; zero W2 carries no error back and so no W1 step.
        // The inputs can stay random.
        Net n = random_net(5, 4, 2, 1, 71);
        std::fill(n.W2.begin(), n.W2.end(), 0.0);
        std::fill(n.W1.begin(), n.W1.end(), 0.0);
        n.y = {1};
        n.w = {1};
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok);
        // Exact equality holds because exp(0) = 1, the sum is 2 and the quotient 0.5, all without
        // rounding, and the penalties are 0.
        EXPECT_EQ(r.out[0][0], std::log(0.5));
        for (const nt::Array* a : {&r.out[1], &r.out[2], &call.W2, &call.W1})
            for (double v : a->values()) EXPECT_EQ(v, 0.0);
    }
    // rate 0: weights unchanged; f = sum w ln p - S*0.0001*(sum of squares).
    {
        Net n = random_net(4, 3, 3, 6, 72);
        // With the weights fixed, each of the six samples pays the same penalty, which is what
        // makes the closed form possible.
        n.rate = 0;
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(nt::same_bits(call.W2, n.W2));
        EXPECT_TRUE(nt::same_bits(call.W1, n.W1));
        double ss = 0, lik = 0;
        for (double v : n.W2) ss += v * v;
        for (double v : n.W1) ss += v * v;
        for (int t = 0; t < n.S; ++t) {
            Vec h(3), s(3, 0.0);
            for (int j = 0; j < 3; ++j) {
                double a = 0;
                for (int m = 0; m < 4; ++m) a += n.W1[j + 3 * m] * n.X[m + 4 * t];
                h[j] = my_tanh(a, &table);
            }
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) s[k] += n.W2[k + 3 * j] * h[j];
            // The direct sum of exponentials has no shift, so this check is fit only for moderate
            // scores.
            double z = std::exp(s[0]) + std::exp(s[1]) + std::exp(s[2]);
            lik += n.w[t] * (s[int(n.y[t]) - 1] - std::log(z));
        }
        EXPECT_NEAR(r.out[0][0], lik - n.S * 0.0001 * ss, 1e-12);
    }
    // S = 0: f 0, steps zero, weights unchanged.
    {
        Net n = random_net(3, 2, 2, 0, 73);
        Call call(n);
        nt::Result r = call.run();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0][0], 0.0);
        // No sample writes the steps here, so the zeros must come from how the results are first
        // filled.
        for (double v : r.out[1].values()) EXPECT_EQ(v, 0.0);
        for (double v : r.out[2].values()) EXPECT_EQ(v, 0.0);
        EXPECT_TRUE(nt::same_bits(call.W2, n.W2));
        EXPECT_TRUE(nt::same_bits(call.W1, n.W1));
    }
    // A last sample of weight 0: its steps are the decay alone.
    {
        Net n = random_net(3, 2, 3, 2, 74);
        n.w[1] = 0;
        // With S = 1 the pass reads only the first sample of the full arrays, so before holds the
        // weights that the last sample starts from.
        Out before = reference(Net{n.D, n.H, n.K, 1, n.X, n.y, n.W2, n.W1, n.w, n.rate});
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        for (size_t e = 0; e < before.W2.size(); ++e)
            EXPECT_NEAR(r.out[1][e], -0.0004 * before.W2[e], 1e-15);
        for (size_t e = 0; e < before.W1.size(); ++e)
            EXPECT_NEAR(r.out[2][e], -0.0004 * before.W1[e], 1e-15);
    }
    // Labels truncate: 2.7 is class 2.
    {
        Net n = random_net(3, 2, 3, 3, 75);
        n.y = {2, 3, 1};
        Net frac = n;
        // Rounding to nearest would turn 2.7 into 3 and 1.9 into 2, so these labels separate
        // truncation from rounding.
        frac.y = {2.7, 3.2, 1.9};
        Call a(n), b(frac);
        nt::Result ra = a.run(), rb = b.run();
        ASSERT_TRUE(ra.ok && rb.ok);
        EXPECT_TRUE(ra.out[0].sameAs(rb.out[0]));
        EXPECT_TRUE(a.W1.sameAs(b.W1));
        EXPECT_TRUE(a.W2.sameAs(b.W2));
    }
}

TEST(PerceptronTrain, ExtremeScoresLeaveTheWeightsFinite)
{
    // H = D = 1, x = 100: h = tanh(10) from the table; W2 = (1000, 0) gives a
    // score of about 1000, W2 = (0, -800) scores 0 and about -800.
    for (const Vec& W2 : {Vec{1000, 0}, Vec{0, -800}})
        for (double label : {1.0, 2.0}) {
            // The four cases take both ways through the softmax: W2 = (1000, 0) overflows for
            // either label, while (0, -800) needs the shifted form only for label 2, whose
            // exponential underflows.
            Net n{1, 1, 2, 1, {100}, {label}, W2, {1}, {1}, 0.1};
            Out want = reference(n);
            Call call(n);
            nt::Result r = call.run();
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(std::isfinite(r.out[0][0]));
            EXPECT_TRUE(nt::same_bits(r.out[0], {want.f}));
            for (const nt::Array* a : {&r.out[1], &r.out[2], &call.W2, &call.W1})
                for (double v : a->values()) EXPECT_TRUE(std::isfinite(v));
            EXPECT_TRUE(nt::same_bits(call.W2, want.W2));
            // The activation is 100, for which an exact tanh would round to 1; the table's value
            // is a little lower, and a score of 1000 * h shows the difference.
            const double h = 0.9999999958776927;
            const double s0 = W2[0] * h, s1 = W2[1] * h;
            // For label 2 the full form also subtracts log1p(exp(s1 - s0)), which is 0 in double
            // precision when the scores lie 800 or more apart.
            const double lp = label == 1 ? -std::log1p(std::exp(s1 - s0)) : (s1 - s0);
            // The penalties are added back to leave the log-likelihood: for W2 = (1000, 0) and W1
            // = 1 they come to 100.0001. The absolute tolerance is needed for label 1, where lp is
            // 0.
            EXPECT_NEAR(r.out[0][0] + 0.0001 * (W2[0] * W2[0] + W2[1] * W2[1] + 1), lp,
                        1e-9 * std::fabs(lp) + 1e-12);
        }
}

TEST(PerceptronTrain, FewerResultsTrainTheSame)
{
    Net n = random_net(4, 3, 3, 5, 81);
    Call full(n);
    nt::Result all = full.run(3);
    ASSERT_TRUE(all.ok);
    for (int nlhs : {0, 1, 2}) {
        Call part(n);
        // Counted after the Call has made its own arrays, so that only what run() leaves alive
        // shows in the difference.
        long alive = nh_arrays_alive();
        nt::Result r = part.run(nlhs);
        ASSERT_TRUE(r.ok);
        // A call that asks for no result still gets the first one, hence max(nlhs, 1). Any further
        // array still alive, such as a result nobody asked for, would break the count.
        EXPECT_EQ(nh_arrays_alive(), alive + std::max(nlhs, 1));
        for (int s = 0; s < std::max(nlhs, 1); ++s) EXPECT_TRUE(r.out[s].sameAs(all.out[s]));
        EXPECT_TRUE(part.W2.sameAs(full.W2));
        EXPECT_TRUE(part.W1.sameAs(full.W1));
    }
}

TEST(PerceptronTrain, RefusedInputLeavesTheWeightsAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    nt::Module m("perceptron_train");
    nt::Array X = nt::dmat(2, 3, {1, 2, 3, 4, 5, 6});
    nt::Array y = nt::drow({1, 2, 2});
    nt::Array W2 = nt::dmat(2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    nt::Array W1 = nt::dmat(4, 2, {.1, .2, .3, .4, .5, .6, .7, .8});
    nt::Array w = nt::drow({1, 1, 1});
    nt::Array rate = nt::dscalar(0.1);
    nt::Array y_late = nt::drow({1, 2, 3});   // only the last label is out of range
    nt::Array y_nan = nt::drow({1, nan, 1});
    nt::Array y_short = nt::drow({1, 2}), w_short = nt::drow({1, 1});
    nt::Array W1_cols = nt::dmat(4, 3), W2_cols = nt::dmat(2, 5), W2_none = nt::dmat(0, 4);
    nt::Array rate_empty = nt::dmat(0, 1), rate_int = nt::iscalar(1), s = nt::str("a");
    nt::Array rate_c = nt::make(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX);
    const std::string P = "nanomex:perceptron_train:";
    const std::vector<nt::Refusal> cases = {
        {4, {X, y, W2, W1, w, rate}, "nargout", "returns at most 3 results, 4 requested"},
        {3, {X, y, W2, W1, w}, "nargin", "needs 6 arguments (X, y, W2, W1, wt, rate), got 5"},
        {3, {s, y, W2, W1, w, rate}, "argClass", "argument 1 (X)"},
        {3, {X, y, s, W1, w, rate}, "argClass", "argument 3 (W2)"},
        {3, {X, y, W2, s, w, rate}, "argClass", "argument 4 (W1)"},
        {3, {X, y, W2, W1, w, rate_int}, "argClass", "argument 6 (rate) must be a real double scalar, got int32"},
        {3, {X, y, W2, W1, w, rate_c}, "argClass", "argument 6 (rate)"},
        {3, {X, y, W2, W1, w, rate_empty}, "argSize", "argument 6 (rate) must be a real double scalar, got an empty array"},
        {3, {X, y, W2, W1_cols, w, rate}, "argShape", "argument 4 (W1) needs 2 columns"},
        {3, {X, y, W2_cols, W1, w, rate}, "argShape", "argument 3 (W2) needs 4 columns"},
        {3, {X, y, W2_none, W1_cols, w, rate}, "argShape", "argument 4 (W1) needs 2 columns"},
        {3, {X, y_short, W2, W1, w, rate}, "argSize", "argument 2 (y) needs at least 3 elements"},
        {3, {X, y, W2, W1, w_short, rate}, "argSize", "argument 5 (wt) needs at least 3 elements"},
        {3, {X, y_late, W2, W1, w, rate}, "labelRange", "element 3 is 3"},
        {3, {X, y_nan, W2, W1, w, rate}, "labelRange", "element 2 is nan"},
    };
    nt::expect_refusals("perceptron_train", cases);
    const std::vector<const mxArray*> valid = {X, y, W2, W1, w, rate};
    nt::expect_shared_storage_refused("perceptron_train", 3, valid, {3, 4},
                                      {"X", "y", "W2", "W1", "wt", "rate"});
    // labels that are the trained weights (once crashed the host: the update
    // turned them into class numbers beyond K)
    nt::Array X2 = nt::dmat(2, 2, {1, 3, 2, 4}), V2 = nt::dmat(2, 3, {1, 1, 1, 1, 1, 1});
    nt::Array V1 = nt::dmat(3, 2, {.1, .1, .1, .1, .1, .1}), w2 = nt::drow({1, 1});
    nt::expect_refusals("perceptron_train", {{3, {X2, V2, V2, V1, w2, rate}, "aliased",
                                              "argument 3 (W2) shares storage with argument 2 (y)"}});
    // arguments that are only read may share storage
    nt::SharedCall read_only(valid, 5, 1, nt::Lay::same_start);
    EXPECT_TRUE(m.callv(3, read_only.args).ok);
    // An empty W2 with samples: no class exists for any label.
    nt::Array W1_h0 = nt::dmat(0, 2), W2_k0 = nt::dmat(0, 0);
    nt::Result r = m.call(3, {X, y, W2_k0, W1_h0, w, rate});
    EXPECT_EQ(r.id, P + "argShape");
    EXPECT_NE(r.message.find("argument 3 (W2) needs at least 1 row"), std::string::npos);
}

} // namespace
