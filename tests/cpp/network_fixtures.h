// The networks the objectives' and the trainer's tests start from: the two-
// layer network's values, drawn at random or written out, and fresh host
// arrays for one call.
#ifndef NANOMEX_TEST_NETWORK_FIXTURES_H
#define NANOMEX_TEST_NETWORK_FIXTURES_H

#include "harness.h"

#include <cmath>
#include <random>
#include <vector>

namespace nt {

using Vec = std::vector<double>;

// The random draws of a fixture, in the order they are asked for: normal
// values (one distribution, so each draw continues the last), labels of
// K classes with a fraction that the modules truncate away, and sample
// weights in (-0.5, 2), some of them negative.
class Draws {
public:
    Draws(unsigned seed, int K) : gen_(seed), cls_(1, K > 0 ? K : 1) {}
    // scale times a normal value, over `over`: weights of D inputs take
    // over = sqrt(D)
    void normal(Vec& v, double scale = 1.0, double over = 1.0)
    {
        for (double& x : v) x = scale * nd_(gen_) / over;
    }
    void labels(Vec& y)
    {
        for (double& v : y) v = cls_(gen_) + frac_(gen_);   // truncated to the class
    }
    void weights(Vec& w)
    {
        for (double& v : w) v = wd_(gen_);
    }

private:
    std::mt19937 gen_;
    std::normal_distribution<double> nd_{0.0, 1.0};
    std::uniform_int_distribution<int> cls_;
    std::uniform_real_distribution<double> frac_{0.0, 0.99}, wd_{-0.5, 2.0};
};

// A two-layer network: D inputs, H hidden units, K classes, S samples
// (X is D x S, y and w hold S values, W2 is K x H, W1 is H x D), and the
// trainer's learning rate.
struct Net {
    int D, H, K, S;
    Vec X, y, W2, W1, w;
    double rate = 0.05;
};

// Normal samples, weights scaled by `scale` (W1's also over sqrt(D)),
// labels and sample weights, drawn in that order.
inline Net random_net(int D, int H, int K, int S, unsigned seed, double scale = 1.0)
{
    Draws draw(seed, K);
    Net n{D, H, K, S, Vec(size_t(D) * S), Vec(S), Vec(size_t(K) * H), Vec(size_t(H) * D), Vec(S)};
    draw.normal(n.X);
    draw.normal(n.W2, scale);
    draw.normal(n.W1, scale, std::sqrt(D > 0 ? D : 1));
    draw.labels(n.y);
    draw.weights(n.w);
    return n;
}

// Fresh host arrays of a network for one call: X (D x S), y (1 x S), W2
// (K x H), W1 (H x D), w (S x 1) and the rate; the trainer writes W2 and W1.
struct NetArrays {
    Array X, y, W2, W1, w, rate;
    explicit NetArrays(const Net& n)
        : X(dmat(n.D, n.S, n.X)), y(dmat(1, n.S, n.y)), W2(dmat(n.K, n.H, n.W2)),
          W1(dmat(n.H, n.D, n.W1)), w(dmat(n.S, 1, n.w)), rate(dscalar(n.rate))
    {
    }
};

} // namespace nt

#endif
