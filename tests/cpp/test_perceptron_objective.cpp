// perceptron_objective through the stand-in host, against the sample-by-sample
// loops written out plainly, closed-form identities and finite differences.
#include "gradient_check.h"
#include "harness.h"
#include "network_fixtures.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using nt::Net;
using nt::random_net;
using nt::Vec;

struct Out {
    double f = 0;
    Vec dW2, dW1;
};

// Softmax of the scores with the overflow guard; returns ln p_c.
double softmax_ref(const Vec& s, Vec& p, int c)
{
    const int K = static_cast<int>(s.size());
    double sum = 0.0;
    for (int k = 0; k < K; ++k) { p[k] = std::exp(s[k]); sum += p[k]; }
    for (int k = 0; k < K; ++k) p[k] /= sum;
    if (std::isfinite(sum) && sum != 0.0 && p[c] != 0.0) return std::log(p[c]);
    double top = -std::numeric_limits<double>::infinity();
    for (double v : s) top = std::max(top, v);
    sum = 0.0;
    for (int k = 0; k < K; ++k) { p[k] = std::exp(s[k] - top); sum += p[k]; }
    for (int k = 0; k < K; ++k) p[k] /= sum;
    return (s[c] - top) - std::log(sum);
}

// The objective one sample at a time, in the order of its definition.
Out reference(const Net& n)
{
    const int D = n.D, H = n.H, K = n.K;
    Out o;
    o.dW2.assign(size_t(K) * H, 0.0);
    o.dW1.assign(size_t(H) * D, 0.0);
    Vec h(H), slope(H), s(K), p(K), delta(K), back(H);
    for (int t = 0; t < n.S; ++t) {
        for (int j = 0; j < H; ++j) {
            h[j] = 0;
            for (int m = 0; m < D; ++m) h[j] = n.W1[j + H * m] * n.X[m + D * t] + h[j];
            double e = std::exp(-h[j]);
            h[j] = 1.0 / (e + 1.0) - 0.5;
            slope[j] = std::isinf(e) ? 0.0 : (e / (e + 1.0)) / (e + 1.0);
        }
        for (int k = 0; k < K; ++k) {
            s[k] = 0;
            for (int j = 0; j < H; ++j) s[k] = h[j] * n.W2[k + K * j] + s[k];
        }
        int c = static_cast<int>(n.y[t]) - 1;
        double wt = n.w[t];
        o.f = softmax_ref(s, p, c) * wt + o.f;
        for (int j = 0; j < H; ++j) o.dW2[c + K * j] = wt * h[j] + o.dW2[c + K * j];
        for (int k = 0; k < K; ++k)
            for (int j = 0; j < H; ++j)
                o.dW2[k + K * j] = o.dW2[k + K * j] - (wt * p[k]) * h[j];
        for (int k = 0; k < K; ++k) delta[k] = -p[k];
        delta[c] += 1.0;
        for (int j = 0; j < H; ++j) {
            back[j] = 0;
            for (int k = 0; k < K; ++k) back[j] = n.W2[k + K * j] * delta[k] + back[j];
        }
        for (int j = 0; j < H; ++j)
            for (int m = 0; m < D; ++m)
                o.dW1[j + H * m] =
                    ((back[j] * wt) * slope[j]) * n.X[m + D * t] + o.dW1[j + H * m];
    }
    return o;
}

struct Call : nt::NetArrays {
    using NetArrays::NetArrays;
    nt::Result run(int nlhs = 3) const
    {
        return nt::Module("perceptron_objective").call(nlhs, {X, y, W2, W1, w});
    }
};

// The same bits, except that a NaN matches any NaN: which of two NaN operands
// a sum passes on (and so the NaN's sign) is the compiler's choice of
// operand order, in the plain loops as in the module.
bool same_bits_or_nan(const nt::Array& a, const Vec& v)
{
    if (a.numel() != v.size()) return false;
    for (size_t e = 0; e < v.size(); ++e) {
        const double x = a[e];
        if (std::isnan(x) && std::isnan(v[e])) continue;
        if (std::memcmp(&x, &v[e], sizeof x) != 0) return false;
    }
    return true;
}

double max_abs(const nt::Array& a)
{
    double m = 0;
    for (size_t e = 0; e < a.numel(); ++e) m = std::max(m, std::fabs(a[e]));
    return m;
}

TEST(PerceptronObjective, SameBitsAsThePlainLoops)
{
    // Shapes across the block sizes of the sample and input loops, hidden
    // counts that are not multiples of four or eight, and degenerate sizes.
    struct Shape { int D, H, K, S; };
    const Shape shapes[] = {{5, 3, 4, 7},  {300, 13, 10, 300}, {1, 1, 1, 1},  {0, 2, 3, 4},
                            {4, 0, 3, 5},  {17, 9, 2, 129},    {3, 4, 5, 0},  {257, 6, 7, 3},
                            // more classes than one tile holds; so many hidden
                            // units that a block holds fewer samples
                            {40, 21, 13, 70}, {20, 600, 3, 130},
                            // W1 too large to be packed once for the call (its
                            // rows packed stretch by stretch in every block)
                            {2100, 500, 2, 3},
                            // the same, just past the limit, over three blocks
                            // of samples (16, 16, 1) and two stretches of inputs
                            {257, 4088, 2, 33}};
    unsigned seed = 1;
    for (const Shape& sh : shapes) {
        Net n = random_net(sh.D, sh.H, sh.K, sh.S, seed++);
        Out want = reference(n);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok) << r.message;
        SCOPED_TRACE(testing::Message() << sh.D << "x" << sh.H << "x" << sh.K << "x" << sh.S);
        EXPECT_EQ(r.out[0].rows(), 1u);
        EXPECT_EQ(r.out[0].cols(), 1u);
        EXPECT_TRUE(nt::same_bits(r.out[0], {want.f})) << r.out[0][0] << " vs " << want.f;
        EXPECT_EQ(r.out[1].rows(), size_t(sh.K));
        EXPECT_EQ(r.out[1].cols(), size_t(sh.H));
        EXPECT_TRUE(nt::same_bits(r.out[1], want.dW2));
        EXPECT_EQ(r.out[2].rows(), size_t(sh.H));
        EXPECT_EQ(r.out[2].cols(), size_t(sh.D));
        EXPECT_TRUE(nt::same_bits(r.out[2], want.dW1));
    }
}

// Image-like inputs: runs of zeros (some -0), which the hidden gradient
// leaves out where they add nothing. The bits must be those of the plain
// loops, also where a sample's hidden errors are not finite (weight Inf or
// NaN: Inf*0 is NaN there, so those samples must be taken), where a NaN or
// an Inf sits among zeros, and where the data turns from dense to sparse
// after the blocks that gave up looking for zeros. A hidden error of +-Inf
// alone (no NaN anywhere to hide a sample left out) must be taken as well,
// in every block: one that looks for zeros for the first time, one that has
// given up looking, and one that looks again after blocks that did not, whose
// list of samples to take must be its own.
TEST(PerceptronObjective, ZeroInputsGiveTheSameBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The six inputs m0 .. m0 + 5 of sample t set to 0, for each (t, m0): a
    // whole run of zeros where a hidden error is not finite.
    auto zero_runs = [](int D, std::initializer_list<std::pair<int, int>> at) {
        std::vector<std::pair<int, double>> v;
        for (auto [t, m0] : at)
            for (int m = m0; m < m0 + 6; ++m) v.push_back({m + D * t, 0.0});
        return v;
    };
    const int B = 256;   // samples per block for these shapes
    struct Case {
        const char* what;
        int D, H, K, S;
        int dense_until;   // samples before this one have no zeros
        std::vector<std::pair<int, double>> weights;   // (sample, weight)
        std::vector<std::pair<int, double>> inputs;    // (element of X, value)
    };
    const Case cases[] = {
        {"zero runs", 30, 13, 4, 600, 0, {}, {}},
        {"hidden units in 4-row groups, inputs not a multiple of 6", 35, 100, 3, 300, 0, {}, {}},
        {"weights Inf and NaN on samples with zero runs", 30, 13, 4, 300, 0,
         {{3, inf}, {200, nan}, {299, -inf}}, {}},
        {"NaN and Inf among zeros", 30, 13, 4, 300, 0, {}, {{6 + 30 * 5, nan}, {13 + 30 * 9, -inf}}},
        {"dense for 17 blocks, then zero runs", 12, 13, 3, 256 * 20, 256 * 17, {}, {}},
        {"weights +-Inf (hidden errors +-Inf) on zero runs, no NaN", 30, 13, 4, 300, 0,
         {{3, inf}, {299, -inf}}, zero_runs(30, {{3, 12}, {299, 0}})},
        {"a finite weight whose hidden errors overflow to +-Inf on a zero run", 30, 13, 4, 300, 0,
         {{7, DBL_MAX}}, zero_runs(30, {{7, 18}})},
        {"given up after a dense block: Inf weight in a block that does not look", 12, 13, 3,
         B * 18, B, {{B * 9 + 7, inf}}, zero_runs(12, {{B * 9 + 7, 6}})},
        {"given up after a dense block: Inf weight in the block that looks again", 12, 13, 3,
         B * 18, B, {{B * 17 + 7, -inf}}, zero_runs(12, {{B * 17 + 7, 0}})},
    };
    unsigned seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net n = random_net(c.D, c.H, c.K, c.S, seed++);
        std::mt19937 gen(seed++);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int t = c.dense_until; t < c.S; ++t)
            for (int m0 = 0; m0 < c.D; m0 += 6) {
                const double r = u(gen);
                for (int m = m0; m < m0 + 6 && m < c.D; ++m) {
                    double& x = n.X[m + size_t(c.D) * t];
                    if (r < 0.5) x = u(gen) < 0.3 ? -0.0 : 0.0;   // the whole run
                    else if (r < 0.7 && u(gen) < 0.5) x = 0.0;    // some of it
                }
            }
        for (auto [t, v] : c.weights) n.w[t] = v;
        for (auto [e, v] : c.inputs) n.X[e] = v;
        Out want = reference(n);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(same_bits_or_nan(r.out[0], {want.f})) << r.out[0][0] << " vs " << want.f;
        EXPECT_TRUE(same_bits_or_nan(r.out[1], want.dW2));
        EXPECT_TRUE(same_bits_or_nan(r.out[2], want.dW1));
    }
}

// A sample whose inputs are all 0 adds to dW1 only where its hidden errors
// are not finite (Inf*0 is NaN there), so one unit's error overflowing alone
// must be enough to take it, in any lane of a group of four units, whole or
// the last, partial one. Unit j's column of W2 is (DBL_MAX, -DBL_MAX): with
// h = 0, p = (0.5, 0.5) and class 1, back_j = DBL_MAX, and weight 4 makes
// its error +Inf, while the other units' stay finite.
TEST(PerceptronObjective, OneUnitsHiddenErrorOverflowingOnZeroInputs)
{
    for (int H : {4, 5, 8, 13})
        for (int j = 0; j < H; ++j) {
            Net n = random_net(6, H, 2, 1, 200 + H);
            std::fill(n.X.begin(), n.X.end(), 0.0);
            n.W2[2 * j] = DBL_MAX;
            n.W2[2 * j + 1] = -DBL_MAX;
            n.y = {1};
            n.w = {4.0};
            const Out want = reference(n);
            ASSERT_TRUE(std::isnan(want.dW1[j]));   // the fixture's one non-finite unit
            nt::Result r = Call(n).run();
            ASSERT_TRUE(r.ok) << r.message;
            SCOPED_TRACE(testing::Message() << "unit " << j + 1 << " of " << H);
            EXPECT_TRUE(same_bits_or_nan(r.out[0], {want.f}));
            EXPECT_TRUE(same_bits_or_nan(r.out[1], want.dW2));
            EXPECT_TRUE(same_bits_or_nan(r.out[2], want.dW1));
        }
}

TEST(PerceptronObjective, ClosedFormCases)
{
    // All weights zero: p uniform, f = ln(1/K)*sum(w), both gradients exactly zero.
    {
        Net n = random_net(6, 4, 3, 9, 11);
        std::fill(n.W2.begin(), n.W2.end(), 0.0);
        std::fill(n.W1.begin(), n.W1.end(), 0.0);
        double sw = 0;
        for (double v : n.w) sw += v;
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.out[0][0], std::log(1.0 / 3) * sw, 1e-12);
        EXPECT_EQ(max_abs(r.out[1]), 0.0);
        EXPECT_EQ(max_abs(r.out[2]), 0.0);
    }
    // W2 zero, W1 arbitrary: dW1 exactly zero, dW2 = sum_t w_t (o_tk - 1/K) h_j.
    {
        Net n = random_net(5, 3, 4, 8, 12);
        std::fill(n.W2.begin(), n.W2.end(), 0.0);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(max_abs(r.out[2]), 0.0);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j) {
                double want = 0;
                for (int t = 0; t < n.S; ++t) {
                    double a = 0;
                    for (int m = 0; m < n.D; ++m) a += n.W1[j + 3 * m] * n.X[m + n.D * t];
                    double h = 1 / (1 + std::exp(-a)) - 0.5;
                    int c = int(n.y[t]) - 1;
                    want += n.w[t] * ((c == k) - 0.25) * h;
                }
                EXPECT_NEAR(r.out[1][k + 4 * j], want, 1e-12);
            }
    }
    // K = 1: p is 1, f stays 0 and both gradients exactly zero.
    {
        Net n = random_net(4, 3, 1, 6, 13);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0][0], 0.0);
        EXPECT_EQ(max_abs(r.out[1]), 0.0);
        EXPECT_EQ(max_abs(r.out[2]), 0.0);
    }
    // H = 0: p uniform, dW2 is K x 0 and dW1 0 x D.
    {
        Net n = random_net(4, 0, 5, 3, 14);
        double sw = n.w[0] + n.w[1] + n.w[2];
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.out[0][0], std::log(0.2) * sw, 1e-12);
        EXPECT_EQ(r.out[1].dims(), (std::vector<size_t>{5, 0}));
        EXPECT_EQ(r.out[2].dims(), (std::vector<size_t>{0, 4}));
    }
    // S = 0: f is 0, the gradients zeros of the weights' shapes; an empty W2 is fine then.
    for (int K : {3, 0}) {
        Net n = random_net(4, 2, K, 0, 15);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.out[0][0], 0.0);
        EXPECT_EQ(r.out[1].dims(), (std::vector<size_t>{size_t(K), 2}));
        EXPECT_EQ(r.out[2].dims(), (std::vector<size_t>{2, 4}));
        EXPECT_EQ(max_abs(r.out[1]) + max_abs(r.out[2]), 0.0);
    }
}

TEST(PerceptronObjective, GradientsMatchCentralDifferences)
{
    Net n = random_net(4, 3, 3, 6, 21);
    nt::Result r = Call(n).run();
    ASSERT_TRUE(r.ok);
    nt::expect_central_differences(n.W2, r.out[1], [&](const Vec& V) {
        Net m = n;
        m.W2 = V;
        return Call(m).run(1).out[0][0];
    }, "W2");
    nt::expect_central_differences(n.W1, r.out[2], [&](const Vec& V) {
        Net m = n;
        m.W1 = V;
        return Call(m).run(1).out[0][0];
    }, "W1");
}

TEST(PerceptronObjective, LabelsTruncateAndSampleWeightsCount)
{
    Net n = random_net(3, 2, 3, 4, 31);
    n.y = {2.0, 1.0, 3.0, 2.0};
    Net frac = n;
    frac.y = {2.7, 1.999, 3.5, 2.9};
    nt::Result a = Call(n).run(), b = Call(frac).run();
    ASSERT_TRUE(a.ok && b.ok);
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(a.out[s].sameAs(b.out[s])) << s;

    // A sample of weight 0 changes nothing; a negative weight enters with its sign.
    Net more = n;
    more.S = 5;
    more.X.insert(more.X.end(), {0.3, -2.0, 1.0});
    more.y.push_back(1);
    more.w.push_back(0.0);
    nt::Result c = Call(more).run();
    ASSERT_TRUE(c.ok);
    for (int s = 0; s < 3; ++s)
        for (size_t e = 0; e < a.out[s].numel(); ++e) EXPECT_EQ(c.out[s][e], a.out[s][e]);

    Net neg = n;
    for (double& v : neg.w) v = -v;
    nt::Result d = Call(neg).run();
    ASSERT_TRUE(d.ok);
    for (int s = 0; s < 3; ++s)
        for (size_t e = 0; e < a.out[s].numel(); ++e) EXPECT_EQ(d.out[s][e], -a.out[s][e]);
}

TEST(PerceptronObjective, ExtremeActivationsStayFinite)
{
    // One hidden unit, one input x = 1: a = W1.
    auto one = [](double w1, const Vec& w2, double label) {
        Net n{1, 1, int(w2.size()), 1, {1.0}, {label}, w2, {w1}, {1.0}};
        return n;
    };
    // A hidden pre-activation of -800: exp(800) overflows; h = -0.5, slope 0.
    {
        Net n = one(-800, {1.0, -1.0}, 1);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        const double pr1 = 1 / (1 + std::exp(1.0));   // scores -0.5, 0.5
        EXPECT_NEAR(r.out[0][0], std::log(pr1), 1e-15);
        EXPECT_NEAR(r.out[1][0], (1 - pr1) * -0.5, 1e-15);
        EXPECT_NEAR(r.out[1][1], -(1 - pr1) * -0.5, 1e-15);
        EXPECT_EQ(r.out[2][0], 0.0);
    }
    // A score of 1000 (hidden 0.5 times 2000): the plain exponential overflows.
    for (double label : {1.0, 2.0}) {
        Net n = one(800, {2000.0, 0.0}, label);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        const double h = 0.5;   // 1/(1 + exp(-800)) - 0.5
        if (label == 1) {
            EXPECT_EQ(r.out[0][0], 0.0);
            EXPECT_EQ(max_abs(r.out[1]), 0.0);
        } else {
            EXPECT_EQ(r.out[0][0], -1000.0);
            EXPECT_EQ(r.out[1][0], -h);
            EXPECT_EQ(r.out[1][1], h);
        }
        EXPECT_TRUE(std::isfinite(r.out[2][0]));
    }
    // Scores 0 and -800: the second class's probability underflows to 0.
    {
        Net n = one(800, {0.0, -1600.0}, 2);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out[0][0], -800.0);
        EXPECT_EQ(r.out[1][0], -0.5);
        EXPECT_EQ(r.out[1][1], 0.5);
        EXPECT_TRUE(std::isfinite(r.out[2][0]));
    }
    // Every score -800: the plain sum is 0; p is uniform.
    {
        Net n = one(800, {-1600.0, -1600.0}, 1);
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.out[0][0], std::log(0.5), 1e-15);
        EXPECT_EQ(r.out[1][0], 0.25);
        EXPECT_EQ(r.out[1][1], -0.25);
    }
}

// Pre-activations that overflow to +Inf: x = (1e308, 1e308) and W1 all ones
// give a = +Inf (h = 0.5, slope 0) in every hidden unit. With two units, W2
// rows of +-1.5e308 give scores of +-1.5e308, whose exponentials overflow,
// and rows of +-Inf scores of +-Inf; with four, rows of +-1e308 overflow to
// scores of +-Inf. The probabilities are the softmax limit: shared by the
// classes at the largest score, also when that is -Inf (every class then),
// and 0 for the others. The hidden error, W2'*delta itself beyond the double
// range or NaN, meets a slope of 0: dW1 is 0, not NaN.
TEST(PerceptronObjective, InfiniteActivationsGiveTheLimit)
{
    const double inf = std::numeric_limits<double>::infinity(), b = 1.5e308;
    struct Case { Vec W2; double label, f; Vec dW2; };
    const Case cases[] = {
        {{b, -b, b, -b}, 1, 0.0, {0, 0, 0, 0}},
        {{b, -b, b, -b}, 2, -inf, {-0.5, 0.5, -0.5, 0.5}},
        {{-b, b, -b, b}, 2, 0.0, {0, 0, 0, 0}},
        {{b, b, b, b}, 1, std::log(0.5), {0.25, -0.25, 0.25, -0.25}},
        // scores +Inf and -Inf, both +Inf, both -Inf
        {{inf, -inf, inf, -inf}, 1, 0.0, {0, 0, 0, 0}},
        {{inf, -inf, inf, -inf}, 2, -inf, {-0.5, 0.5, -0.5, 0.5}},
        {{-inf, inf, -inf, inf}, 2, 0.0, {0, 0, 0, 0}},
        {{inf, inf, inf, inf}, 2, std::log(0.5), {-0.25, 0.25, -0.25, 0.25}},
        {{-inf, -inf, -inf, -inf}, 1, std::log(0.5), {0.25, -0.25, 0.25, -0.25}},
        {{-inf, -inf, -inf, -inf}, 2, std::log(0.5), {-0.25, 0.25, -0.25, 0.25}},
        // four units: both scores overflow to -Inf, or to +Inf and -Inf
        {{-1e308, -1e308, -1e308, -1e308, -1e308, -1e308, -1e308, -1e308}, 2, std::log(0.5),
         {-0.25, 0.25, -0.25, 0.25, -0.25, 0.25, -0.25, 0.25}},
        {{1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308}, 2, -inf,
         {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5, 0.5}},
    };
    for (const Case& k : cases) {
        const int H = static_cast<int>(k.W2.size()) / 2;
        Net n{2, H, 2, 1, {1e308, 1e308}, {k.label}, k.W2, Vec(2 * H, 1.0), {1.0}};
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        SCOPED_TRACE(testing::Message() << H << " units, " << k.W2[0] << " " << k.label);
        EXPECT_EQ(r.out[0][0], k.f);
        EXPECT_EQ(r.out[1].values(), k.dW2);
        EXPECT_EQ(r.out[2].values(), Vec(2 * H, 0.0));
    }
    // Many classes tied at +Inf (Fashion-MNIST has ten), the others at 0: the
    // class asked for has ln p = ln(1/n) exactly, which -ln(n) is not for 7 or 10.
    for (int tied : {7, 10}) {
        const int K = 10, c = tied - 1;
        ASSERT_NE(std::log(1.0 / tied), -std::log(double(tied)));
        Vec W2(2 * K, 0.0);
        for (int k = 0; k < tied; ++k) W2[k] = W2[k + K] = inf;
        Net n{2, 2, K, 1, {1e308, 1e308}, {double(tied)}, W2, Vec(4, 1.0), {1.0}};
        nt::Result r = Call(n).run();
        ASSERT_TRUE(r.ok);
        SCOPED_TRACE(testing::Message() << tied << " of " << K << " classes tied");
        EXPECT_TRUE(nt::same_bits(r.out[0], {std::log(1.0 / tied)})) << r.out[0][0];
        Vec dW2(2 * K);
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < K; ++k)
                dW2[k + K * j] = (k == c ? 0.5 : 0.0) - (k < tied ? 1.0 / tied : 0.0) * 0.5;
        EXPECT_EQ(r.out[1].values(), dW2);
        EXPECT_EQ(r.out[2].values(), Vec(4, 0.0));
    }
}

TEST(PerceptronObjective, OnlyTheRequestedResults)
{
    Net n = random_net(5, 3, 4, 7, 41);
    Call call(n);
    nt::Result all = call.run(3);
    ASSERT_TRUE(all.ok);
    for (int nlhs : {0, 1, 2}) {
        long alive = nh_arrays_alive();
        nt::Result r = call.run(nlhs);
        ASSERT_TRUE(r.ok);
        for (int s = 0; s < 3; ++s) {
            if (s < std::max(nlhs, 1)) {
                ASSERT_TRUE(r.out[s]) << nlhs << " " << s;
                EXPECT_TRUE(r.out[s].sameAs(all.out[s]));
            } else if (s < int(r.out.size())) {
                EXPECT_FALSE(r.out[s]);
            }
        }
        EXPECT_EQ(nh_arrays_alive(), alive + std::max(nlhs, 1));
    }
}

TEST(PerceptronObjective, RefusedInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    nt::Module m("perceptron_objective");
    nt::Array X = nt::dmat(2, 3, {1, 2, 3, 4, 5, 6});
    nt::Array y = nt::drow({1, 2, 2});
    nt::Array W2 = nt::dmat(2, 4);     // K = 2, H = 4
    nt::Array W1 = nt::dmat(4, 2);     // H = 4, D = 2
    nt::Array w = nt::drow({1, 1, 1});
    nt::Array y_short = nt::drow({1, 2});
    nt::Array w_short = nt::dcol({1, 1});
    nt::Array W1_cols = nt::dmat(4, 3);
    nt::Array W2_cols = nt::dmat(2, 3);
    nt::Array W2_none = nt::dmat(0, 4);
    nt::Array s = nt::str("ab");
    nt::Array c = nt::make(mxDOUBLE_CLASS, {2, 3}, mxCOMPLEX);
    nt::Array sp = nt::sparse(4, 2);
    nt::Array i32 = nt::imat(1, 3, {1, 2, 2});
    nt::Array y0 = nt::drow({1, 0.5, 2}), y3 = nt::drow({1, 2, 3}), yn = nt::drow({1, 2, nan}),
              yi = nt::drow({inf, 1, 1}), yneg = nt::drow({-0.5, 1, 1});
    const std::vector<nt::Refusal> cases = {
        {4, {X, y, W2, W1, w}, "nargout", "returns at most 3 results, 4 requested"},
        {3, {X, y, W2, W1}, "nargin", "needs 5 arguments (X, y, W2, W1, wt), got 4"},
        {1, {s, y, W2, W1, w}, "argClass", "argument 1 (X) must be a real full double array, got char"},
        {1, {X, i32, W2, W1, w}, "argClass", "argument 2 (y) must be a real full double array, got int32"},
        {1, {X, y, c, W1, w}, "argClass", "argument 3 (W2)"},
        {1, {X, y, W2, sp, w}, "argClass", "argument 4 (W1)"},
        {1, {X, y, W2, W1, s}, "argClass", "argument 5 (wt)"},
        {1, {X, y, W2, W1_cols, w}, "argShape", "argument 4 (W1) needs 2 columns (one per row of X), got 3"},
        {1, {X, y, W2_cols, W1, w}, "argShape", "argument 3 (W2) needs 4 columns (one per row of W1), got 3"},
        {1, {X, y, W2_none, W1, w}, "argShape", "argument 3 (W2) needs at least 1 row"},
        {1, {X, y_short, W2, W1, w}, "argSize", "argument 2 (y) needs at least 3 elements (one label per column of X), got 2"},
        {1, {X, y, W2, W1, w_short}, "argSize", "argument 5 (wt) needs at least 3 elements"},
        {1, {X, y0, W2, W1, w}, "labelRange", "argument 2 (y) element 2 is 0.5"},
        {1, {X, y3, W2, W1, w}, "labelRange", "element 3 is 3; every label must lie in 1..2"},
        {1, {X, yn, W2, W1, w}, "labelRange", "element 3 is nan"},
        {1, {X, yi, W2, W1, w}, "labelRange", "element 1 is inf"},
        {1, {X, yneg, W2, W1, w}, "labelRange", "element 1 is -0.5"},
    };
    nt::expect_refusals("perceptron_objective", cases);
    // Labels past the first S are not read; extra arguments are ignored.
    nt::Array y_long = nt::drow({1, 2, 2, 99});
    EXPECT_TRUE(m.call(3, {X, y_long, W2, W1, w, s}).ok);
}

TEST(PerceptronObjective, AllocationFailureIsReportedAsOutOfMemory)
{
    Net n = random_net(3, 2, 2, 4, 51);
    Call call(n);
    for (long at : {1, 2, 3}) {
        long alive = nh_arrays_alive();
        nh_fail_array_creation_at(at);
        nt::Result r = call.run(3);
        nh_fail_array_creation_at(0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, "nanomex:outOfMemory");
        (void)alive;
    }
}

} // namespace
