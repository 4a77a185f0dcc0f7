// Timing for the benchmark programs.
#ifndef NANOMEX_BENCH_TIMING_H
#define NANOMEX_BENCH_TIMING_H

#include <algorithm>
#include <chrono>

// The shortest of `runs` timings of f(), in seconds.
template <class F>
double best_of(int runs, F&& f)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

#endif
