// The arrays the image modules' tests start from: images of pseudo-random
// values, some with odd values among them, and result matrices filled with
// a sentinel that shows every element a module left alone.
#ifndef NANOMEX_TEST_PATCH_FIXTURES_H
#define NANOMEX_TEST_PATCH_FIXTURES_H

#include "harness.h"

#include <initializer_list>
#include <random>
#include <vector>

namespace nt {

// What a result matrix holds before a call.
const double sentinel = -777.25;

// A double array of extents dims, values uniform in (-half_width, half_width)
// drawn in element order from a generator seeded with seed.
inline Array uniform(std::initializer_list<size_t> dims, unsigned seed, double half_width)
{
    Array a = make(mxDOUBLE_CLASS, dims);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-half_width, half_width);
    for (size_t e = 0; e < a.numel(); ++e) a.pr()[e] = u(gen);
    return a;
}

// A bordered Hp x Wp x C image with values in (-5, 5).
inline Array image(int Hp, int Wp, int C, unsigned seed = 1)
{
    return uniform({size_t(Hp), size_t(Wp), size_t(C)}, seed, 5);
}

// The same image with odd values in it: element e, for e = first, first +
// step, ..., becomes odd[e % 3].
inline Array image_with_odd_values(int Hp, int Wp, int C, unsigned seed, size_t first, size_t step,
                                   const double (&odd)[3])
{
    Array a = image(Hp, Wp, C, seed);
    for (size_t e = first; e < a.numel(); e += step) a.pr()[e] = odd[e % 3];
    return a;
}

// A rows x cols double matrix with every element v.
inline Array filled(size_t rows, size_t cols, double v = sentinel)
{
    Array a = dmat(rows, cols);
    for (size_t e = 0; e < a.numel(); ++e) a.pr()[e] = v;
    return a;
}

} // namespace nt

#endif
