// The patch gathers against a plain memory copy of the same number of output
// bytes, at radius 3 on a 256 x 256 x 3 image (147 x 65536 output), and
// patch_project at radius 2 (K = L = 75) against the one-position-at-a-time
// loop it replaces. Every module writes into an array that already exists
// (its pages touched), as the copy does. Memory: peak extra per call (see
// memory.h); writing into an existing array adds nothing.
#include "harness.h"
#include "memory.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Draws uniform values from [-1, 1) in storage order. The generator is seeded with 1 on every
// call, so each run of the program times the same data, and arrays of different shapes begin with
// the same sequence of numbers.
nt::Array random_image(int Hp, int Wp, int C)
{
    nt::Array a = nt::make(mxDOUBLE_CLASS, {size_t(Hp), size_t(Wp), size_t(C)});
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (size_t e = 0; e < a.numel(); ++e) a.pr()[e] = u(gen);
    return a;
}

} // namespace

int main()
{
    // L = 3 * 7 * 7 = 147 elements per patch.
    const int r = 3, H = 256, W = 256, C = 3, L = C * (2 * r + 1) * (2 * r + 1);
    // The margin of r on each side gives a 262 x 262 plane, so all 256 x 256 positions have a full
    // 7 x 7 window.
    nt::Array img = random_image(H + 2 * r, W + 2 * r, C);
    nt::Array out = nt::dmat(L, size_t(H) * W);
    nt::Array ri = nt::iscalar(r), Hi = nt::iscalar(H), Wi = nt::iscalar(W), Ci = nt::iscalar(C);
    const size_t bytes = out.numel() * sizeof(double);
    // Both vectors are filled here, which makes their pages resident before the copy is timed.
    std::vector<double> src(out.numel(), 1.0), dst(out.numel(), 0.0);
    // Each timed body ends by storing one output element here; the volatile write keeps the
    // compiler from dropping the copy or the plain loop as unused work.
    volatile double sink = 0;

    auto copy = [&] {
        std::memcpy(dst.data(), src.data(), bytes);
        sink = dst[12345];
    };
    const double t_copy = best_of(9, copy);
    nt::Module gather("patch_gather");
    auto gather_all = [&] {
        gather.call(0, {img, out, ri, Hi, Wi, Ci});
        sink = out[12345];
    };
    const double t_gather = best_of(9, gather_all);
    // The whole image, one column call at a time.
    nt::Module column("patch_gather_column");
    std::vector<nt::Array> cols;
    // Column numbers count from 1. They are built ahead so that the timed loops do not pay for
    // creating them.
    for (int c = 1; c <= W; ++c) cols.push_back(nt::iscalar(c));
    // Holds one image column's patches (147 x 256 doubles, about 0.3 MB) and is overwritten by
    // each of the W calls, so these loops keep rewriting a small array while the copy runs through
    // 77 MB.
    nt::Array out_col = nt::dmat(L, H);
    auto column_all = [&] {
        for (int c = 0; c < W; ++c) column.call(0, {img, out_col, ri, Hi, Wi, Ci, cols[c]});
        sink = out_col[123];
    };
    const double t_column = best_of(9, column_all);
    nt::Module sub("patch_gather_column_subsampled");
    nt::Array s1 = nt::iscalar(1), s2 = nt::iscalar(2);
    auto sub_all = [&] {
        for (int c = 0; c < W; ++c) sub.call(0, {img, out_col, ri, Hi, Wi, Ci, cols[c], s1});
        sink = out_col[123];
    };
    const double t_sub1 = best_of(9, sub_all);
    // Step 2 takes offsets 0, 2, 4, 6 of the 7 along each axis, 4 * 4 = 16 of 49, so this time is
    // not comparable with a copy of the full output.
    const double t_sub2 = best_of(9, [&] {
        for (int c = 0; c < W; ++c) sub.call(0, {img, out_col, ri, Hi, Wi, Ci, cols[c], s2});
        sink = out_col[123];
    });
    const double mb = double(bytes) / 1e6;
    // These runs happen in forked children, so what they write to out, dst or sink does not reach
    // this process. A figure of -1 means it could not be measured.
    const double m_copy = peak_extra_mb(copy), m_gather = peak_extra_mb(gather_all);
    const double m_column = peak_extra_mb(column_all), m_sub = peak_extra_mb(sub_all);
    std::printf("patch gathers, r = %d, %d x %d x %d image (uniform random), %d x %d output "
                "(%.1f MB)\n",
                r, H, W, C, L, H * W, mb);
    // The rate counts the output bytes once: 77.07 MB in 10 ms would print as 7.7 GB/s.
    std::printf("  memcpy of the output bytes       %8.2f ms  (%5.1f GB/s)                "
                "peak extra %5.2f MB\n",
                1e3 * t_copy, mb / 1e3 / t_copy, m_copy);
    std::printf("  patch_gather                     %8.2f ms  copy/gather = %4.2f (goal >= 1: %s)  "
                "peak extra %5.2f MB\n",
                1e3 * t_gather, t_copy / t_gather, t_copy / t_gather >= 1 ? "met" : "missed",
                m_gather);
    std::printf("  patch_gather_column, %d calls   %8.2f ms  copy/gather = %4.2f (no goal)     "
                "peak extra %5.2f MB\n",
                W, 1e3 * t_column, t_copy / t_column, m_column);
    std::printf("  ..._subsampled step 1, %d calls %8.2f ms  copy/gather = %4.2f (no goal)     "
                "peak extra %5.2f MB\n",
                W, 1e3 * t_sub1, t_copy / t_sub1, m_sub);
    std::printf("  ..._subsampled step 2, %d calls %8.2f ms  (16 of 49 elements per plane)\n", W,
                1e3 * t_sub2);

    // patch_project against one position at a time.
    const int r2 = 2, L2 = C * 25, K = 75;
    nt::Array img2 = random_image(H + 2 * r2, W + 2 * r2, C);
    // The trailing dimensions of 1 make these a K x L2 matrix and a vector of L2 elements, one
    // mean per patch element.
    nt::Array basis = random_image(K, L2, 1), mean = random_image(L2, 1, 1);
    nt::Array coef = nt::dmat(K, size_t(H) * W);
    nt::Array r2i = nt::iscalar(r2);
    nt::Module project("patch_project");
    auto project_all = [&] {
        project.call(0, {img2, coef, r2i, Hi, Wi, Ci, basis, mean});
        sink = coef[777];
    };
    const double t_project = best_of(5, project_all);
    std::vector<double> d(L2);
    const int Hp = H + 2 * r2, Wp = W + 2 * r2;
    // For each position, gathers the patch less its mean into d, then adds the basis columns
    // scaled by d to that position's K coefficients. Rows y run fastest, so c advances through
    // coef one column at a time, at column y + H * x.
    auto plain = [&] {
        double* c = coef.pr();
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y, c += K) {
                int e = 0;
                for (int z = 0; z < C; ++z)
                    for (int j = x; j <= x + 2 * r2; ++j)
                        for (int i = y; i <= y + 2 * r2; ++i, ++e)
                            d[e] = img2[size_t(i + Hp * (j + Wp * z))] - mean[e];
                // Going through the basis by column reads it contiguously, and every coefficient
                // sums its terms in increasing b.
                for (int b = 0; b < L2; ++b) {
                    const double v = d[b];
                    const double* B = basis.pr() + size_t(b) * K;
                    for (int m = 0; m < K; ++m) c[m] = c[m] + v * B[m];
                }
            }
        sink = coef[777];
    };
    const double t_plain = best_of(3, plain);
    // d was allocated outside the lambda, so the plain loop itself allocates nothing.
    const double m_project = peak_extra_mb(project_all), m_plain = peak_extra_mb(plain);
    (void)sink;
    // L2 = 3 * 25 = 75 equals K, so one number serves for both.
    std::printf("patch_project, r = %d, %d x %d x %d image, K = L = %d\n", r2, H, W, C, K);
    std::printf("  patch_project                    %8.2f ms                       peak extra %5.2f MB\n",
                1e3 * t_project, m_project);
    std::printf("  one position at a time (plain)   %8.2f ms  plain/module = %4.2f (no goal)  "
                "peak extra %5.2f MB\n",
                1e3 * t_plain, t_plain / t_project, m_plain);
    return 0;
}
