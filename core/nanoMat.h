// nanoMat<T>: a column-major M x N matrix of double or 32-bit int that either
// borrows a host array's elements (flag 0) or owns a buffer of its own
// (flag 1, or 2 = hand the buffer over to the next copy).
//
// Element access is unchecked unless the build defines NANOMEX_CHECKED_ACCESS
// to 1; checked access prints a message through mexPrintf and falls back to
// element 0. The choice is a template parameter, so checked and unchecked
// matrices are distinct types and may meet in one program.
#ifndef NANOMEX_NANOMAT_H
#define NANOMEX_NANOMAT_H

#include "mex.h"

#include <cstddef>
#include <cstdio>

// The largest row or column count a nanoMat holds (M and N are int): 2^31 - 1.
constexpr long long nanomex_max_extent = 2147483647LL;

// The largest element count a signed 64-bit count holds: 2^63 - 1. Counts
// taken from a host's unsigned extents, and products of them, saturate at it.
constexpr long long nanomex_max_count = 9223372036854775807LL;

#ifndef NANOMEX_CHECKED_ACCESS
#  define NANOMEX_CHECKED_ACCESS 0
#endif

template <class T, bool Checked = (NANOMEX_CHECKED_ACCESS != 0)>
class nanoMat {
public:
    T* data;
    int M;
    int N;
    int* dalloc;   // 0 borrowed, 1 owned, 2 handover

    // A borrowed view of a host array: nothing is copied, the class is not checked.
    explicit nanoMat(const mxArray* a)
        : data(static_cast<T*>(mxGetData(a))), M(static_cast<int>(mxGetM(a))),
          N(static_cast<int>(mxGetN(a))), dalloc(new int(0))
    {
    }

    // An owned, uninitialised M x N buffer.
    nanoMat(int rows, int cols) : data(nullptr), M(rows), N(cols), dalloc(new int(1))
    {
        data = allocate(count());
    }

    // An owned M x N buffer with every element set to value.
    nanoMat(int rows, int cols, T value) : data(nullptr), M(rows), N(cols), dalloc(new int(1))
    {
        data = allocate(count());
        const std::ptrdiff_t n = count();
        for (std::ptrdiff_t e = 0; e < n; ++e) data[e] = value;
    }

    // Takes the source's buffer over when its flag is 2 (the source becomes a
    // borrowed view of it); otherwise makes an independent deep copy.
    nanoMat(const nanoMat& src) : data(nullptr), M(src.M), N(src.N), dalloc(new int(1))
    {
        if (*src.dalloc == 2) {
            data = src.data;
            *src.dalloc = 0;
        } else {
            data = allocate(count());
            const std::ptrdiff_t n = count();
            for (std::ptrdiff_t e = 0; e < n; ++e) data[e] = src.data[e];
        }
    }

    nanoMat& operator=(const nanoMat&) = delete;

    ~nanoMat()
    {
        if ((*dalloc == 1 || *dalloc == 2) && data) delete[] data;
        delete dalloc;
    }

    // Element e in linear, column-major order.
    T& operator()(std::ptrdiff_t i)
    {
        if (Checked) {
            const std::ptrdiff_t mn = count();
            if (i < 0) {
                mexPrintf("illegal index: (i), i<0 %d<0 \n", static_cast<int>(i));
                return data[0];
            }
            if (i >= mn) {
                mexPrintf("illegal index: (i), i>=M*N  %d>=%d M=%d  N=%d \n", static_cast<int>(i),
                          static_cast<int>(mn), M, N);
                return data[0];
            }
        }
        return data[i];
    }

    // Element (i, j), both counted from 0.
    T& operator()(std::ptrdiff_t i, std::ptrdiff_t j)
    {
        if (Checked) {
            if (i < 0) { mexPrintf("illegal index: (i,j), i<0  \n"); return data[0]; }
            if (i >= M) { mexPrintf("illegal index: (i,j), i>=M \n"); return data[0]; }
            if (j < 0) { mexPrintf("illegal index: (i,j), j<0  \n"); return data[0]; }
            if (j >= N) {
                mexPrintf("illegal index: (i,j), j>=N  %d>=%d \n", static_cast<int>(j), N);
                return data[0];
            }
        }
        return data[i + j * static_cast<std::ptrdiff_t>(M)];
    }

    // Prints the matrix row by row: the double form on the host's console,
    // the int form on the process's standard output.
    void printMe();

    // Makes column c sum to one (double only).
    void normalizeColumn(int c)
    {
        if (M <= 0) return;
        double s = 0.0;
        for (int i = 0; i < M; ++i) s += (*this)(i, c);
        for (int i = 0; i < M; ++i) (*this)(i, c) /= s;
    }

    // Number of elements, M*N in pointer-width arithmetic.
    std::ptrdiff_t count() const
    {
        return static_cast<std::ptrdiff_t>(M) * static_cast<std::ptrdiff_t>(N);
    }

private:
    // Reclaims the flag cell if the buffer cannot be had, so that a failed
    // construction leaks nothing.
    T* allocate(std::ptrdiff_t n)
    {
        try {
            return new T[n > 0 ? static_cast<std::size_t>(n) : 0];
        } catch (...) {
            delete dalloc;
            dalloc = nullptr;
            throw;
        }
    }
};

namespace nanomex_detail {

template <bool C>
void print_matrix(nanoMat<double, C>& a)
{
    mexPrintf("%d x %d array:\n", a.M, a.N);
    for (int i = 0; i < a.M; ++i) {
        for (int j = 0; j < a.N; ++j) mexPrintf("% 9.4f ", a(i, j));
        mexPrintf("\n");
    }
}

template <bool C>
void print_matrix(nanoMat<int, C>& a)
{
    std::printf("%d x %d array:\n", a.M, a.N);
    for (int i = 0; i < a.M; ++i) {
        for (int j = 0; j < a.N; ++j) std::printf("% d ", a(i, j));
        std::putchar('\n');
    }
}

} // namespace nanomex_detail

template <class T, bool Checked>
void nanoMat<T, Checked>::printMe()
{
    nanomex_detail::print_matrix(*this);
}

#endif
