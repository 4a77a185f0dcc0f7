// Softmax over K class scores and the log-probability of one class.
//
// The plain form takes exp of the raw scores, sums them in index order from
// 0.0 and divides each exponential by the sum. Where that form is finite and
// the chosen class keeps a nonzero probability its results are kept as they
// are. A sample whose exponentials overflow, whose sum is 0 or whose chosen
// class underflows to probability 0 is recomputed with the largest score
// subtracted first:
//   p_k = exp(s_k - max) / sum_k' exp(s_k' - max)
//   ln p_c = (s_c - max) - ln sum_k' exp(s_k' - max)
// When the largest score is infinite (and no score is NaN) that form gives
// Inf - Inf; the probabilities are then their limit: the n classes whose
// score equals the largest share it equally (p = 1/n, ln p = ln(1/n)), every
// other class has p = 0 and ln p = -Inf. (All scores -Inf: every class
// equally.) So f and the gradients stay finite wherever the limit is.
#ifndef NANOMEX_SOFTMAX_H
#define NANOMEX_SOFTMAX_H

#include <cfloat>
#include <cmath>

// s: the K scores (read only); p: receives the K probabilities; c: the class,
// 0 <= c < K, K >= 1. Returns ln p_c.
inline double softmax_log(const double* s, double* p, int K, int c)
{
    double sum = 0.0;
    for (int k = 0; k < K; ++k) {
        p[k] = std::exp(s[k]);
        sum = sum + p[k];
    }
    for (int k = 0; k < K; ++k) p[k] = p[k] / sum;
    if (sum <= DBL_MAX && sum > 0.0 && p[c] > 0.0) return std::log(p[c]);

    double top = s[0];
    bool nan = false;
    for (int k = 0; k < K; ++k) {
        if (s[k] > top) top = s[k];
        nan = nan || s[k] != s[k];
    }
    if (!nan && (top > DBL_MAX || top < -DBL_MAX)) {
        int n = 0;
        for (int k = 0; k < K; ++k) n += s[k] == top;
        const double share = 1.0 / n;
        for (int k = 0; k < K; ++k) p[k] = s[k] == top ? share : 0.0;
        return s[c] == top ? std::log(share) : -HUGE_VAL;
    }
    sum = 0.0;
    for (int k = 0; k < K; ++k) {
        p[k] = std::exp(s[k] - top);
        sum = sum + p[k];
    }
    for (int k = 0; k < K; ++k) p[k] = p[k] / sum;
    return (s[c] - top) - std::log(sum);
}

#endif
