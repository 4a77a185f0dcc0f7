// The central-difference check of a gradient, for the objectives' tests.
#ifndef NANOMEX_TEST_GRADIENT_CHECK_H
#define NANOMEX_TEST_GRADIENT_CHECK_H

#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nt {

// Every element of G, the gradient of f at W (same element order), against
// (f(W + h e) - f(W - h e)) / 2h with h = 1e-5, to 1e-7 relative.
template <class F>
void expect_central_differences(const std::vector<double>& W, const Array& G, F f_at, const char* name)
{
    const double step = 1e-5;
    for (size_t e = 0; e < W.size(); ++e) {
        std::vector<double> up = W, down = W;
        up[e] += step;
        down[e] -= step;
        const double fd = (f_at(up) - f_at(down)) / (2 * step);
        EXPECT_NEAR(G[e], fd, 1e-7 * (1 + std::fabs(fd))) << name << " element " << e;
    }
}

} // namespace nt

#endif
