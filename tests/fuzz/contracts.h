// What each module may change in its arguments when a call succeeds, and
// what it must return. The arguments a module writes come from the registry
// of valid calls (tests/calls.h); outside them nothing may change, and
// inside them the module's own contract below says where.
#ifndef NANOMEX_FUZZ_CONTRACTS_H
#define NANOMEX_FUZZ_CONTRACTS_H

#include "calls.h"
#include "nanohost.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace contracts {

struct Copy {
    mxClassID cls;
    std::vector<size_t> dims;
    std::vector<uint8_t> re, im;
};

inline Copy copy_of(const mxArray* a)
{
    Copy c;
    c.cls = mxGetClassID(a);
    const mwSize* d = mxGetDimensions(a);
    c.dims.assign(d, d + mxGetNumberOfDimensions(a));
    size_t bytes = mxIsSparse(a) ? 0 : mxGetNumberOfElements(a) * mxGetElementSize(a);
    if (bytes) {
        const uint8_t* p = static_cast<const uint8_t*>(mxGetData(a));
        c.re.assign(p, p + bytes);
        if (mxGetImagData(a)) {
            const uint8_t* q = static_cast<const uint8_t*>(mxGetImagData(a));
            c.im.assign(q, q + bytes);
        }
    }
    return c;
}

inline bool same(const Copy& c, const mxArray* a)
{
    Copy now = copy_of(a);
    return now.cls == c.cls && now.dims == c.dims && now.re == c.re && now.im == c.im;
}

inline int32_t setting(const Copy& c) { int32_t v; std::memcpy(&v, c.re.data(), 4); return v; }
inline double element(const Copy& c, size_t e) { double v; std::memcpy(&v, &c.re[8 * e], 8); return v; }
inline size_t rows(const Copy& c) { return c.dims[0]; }

// Only rows [0, r) of columns [0, k) of a double matrix may differ.
inline bool changed_only_in(const Copy& was, const mxArray* now, size_t r, size_t k)
{
    Copy n = copy_of(now);
    if (n.cls != was.cls || n.dims != was.dims || n.im != was.im) return false;
    const size_t M = rows(was);
    for (size_t e = 0; e < was.re.size() / 8; ++e) {
        const size_t i = e % (M ? M : 1), j = e / (M ? M : 1);
        if (i < r && j < k) continue;
        if (std::memcmp(&was.re[8 * e], &n.re[8 * e], 8) != 0) return false;
    }
    return true;
}

// The arguments the module's registered calls write (none for a module
// without calls: its fuzzer then has no seeds, and run-fuzz.sh says so).
inline std::vector<size_t> written(const std::string& m)
{
    const std::vector<calls::Call> c = calls::of(m);
    return c.empty() ? std::vector<size_t>() : c[0].writes;
}

inline const char* others_unchanged(const std::vector<Copy>& before, const std::vector<mxArray*>& args,
                                    std::vector<size_t> may_change)
{
    for (size_t i = 0; i < args.size(); ++i) {
        bool allowed = false;
        // an argument after those the module reads may be a written one again
        for (size_t m : may_change)
            allowed = allowed || m == i + 1 || (m <= args.size() && args[m - 1] == args[i]);
        if (!allowed && !same(before[i], args[i])) return "an argument that is only read changed";
    }
    return nullptr;
}

// The patch window settings (arguments 3 to 6) of the patch modules.
struct Patch { long long r, H, W, C, L; bool copies; };
inline Patch patch(const std::vector<Copy>& b)
{
    Patch p{setting(b[2]), setting(b[3]), setting(b[4]), setting(b[5]), 0, false};
    p.copies = p.H > 0 && p.W > 0 && p.C > 0 && p.r >= 0;
    p.L = p.copies ? p.C * (2 * p.r + 1) * (2 * p.r + 1) : 0;
    return p;
}

// Valid calls whose defined work is too large for a fuzz run: matmul_probe
// prints every element of the product and one line per row of A even when
// the product is empty, so an A of 2^31 - 1 rows and no columns prints two
// thousand million lines, and a 1023 x 0 A times a 0 x 1023 B a million
// numbers. A product whose storage exceeds the host's memory (`memory`
// bytes) fails at once and is still made.
inline bool too_much_work(const std::string& m, const std::vector<mxArray*>& a, size_t memory)
{
    if (m == "matmul_probe" && a.size() >= 2) {
        const double rows = double(mxGetM(a[0])), elements = rows * double(mxGetN(a[1]));
        return elements * sizeof(double) <= double(memory) && (rows > 100000 || elements > 100000);
    }
    return false;
}

inline const char* check_success(const std::string& m, const std::vector<Copy>& b,
                                 const std::vector<mxArray*>& a, int nlhs,
                                 const std::vector<mxArray*>& plhs)
{
    (void)nlhs;
    (void)plhs;
    if (m == "patch_gather") {
        Patch p = patch(b);
        if (!changed_only_in(b[1], a[1], p.L, p.copies ? p.H * p.W : 0))
            return "patches changed outside rows 1..L of columns 1..H*W";
        return others_unchanged(b, a, written(m));
    }
    if (m == "patch_gather_column") {
        Patch p = patch(b);
        p.copies = p.H > 0 && p.C > 0 && p.r >= 0;
        p.L = p.copies ? p.C * (2 * p.r + 1) * (2 * p.r + 1) : 0;
        if (!changed_only_in(b[1], a[1], p.L, p.copies ? p.H : 0))
            return "patches changed outside rows 1..L of columns 1..H";
        return others_unchanged(b, a, written(m));
    }
    if (m == "patch_gather_column_subsampled") {
        Patch p = patch(b);
        const long long s = setting(b[7]);
        const bool copies = p.H > 0 && p.C > 0 && p.r >= 0 && s >= 1;
        const long long n = copies ? (2 * p.r) / s + 1 : 0;
        if (!changed_only_in(b[1], a[1], copies ? p.C * n * n : 0, copies ? p.H : 0))
            return "patches changed outside rows 1..Ls of columns 1..H";
        return others_unchanged(b, a, written(m));
    }
    if (m == "patch_project") {
        Patch p = patch(b);
        if (!changed_only_in(b[1], a[1], p.copies ? rows(b[6]) : 0, p.copies ? p.H * p.W : 0))
            return "coefficients changed outside rows 1..K of columns 1..H*W";
        return others_unchanged(b, a, written(m));
    }
    if (m == "column_swap") {
        // the exchanges replayed on the copy must give exactly the result
        Copy want = b[0];
        const size_t M = rows(want), N = want.dims.size() > 1 ? want.re.size() / 8 / (M ? M : 1) : 0;
        for (size_t c = 0; c < N && M > 0; ++c) {
            int32_t p;
            std::memcpy(&p, &b[1].re[4 * c], 4);
            const size_t o = static_cast<size_t>(p - 1);
            for (size_t i = 0; i < M; ++i)
                for (size_t k = 0; k < 8; ++k)
                    std::swap(want.re[8 * (i + c * M) + k], want.re[8 * (i + o * M) + k]);
        }
        if (!same(want, a[0])) return "the matrix is not the sequence of exchanges applied";
        return others_unchanged(b, a, written(m));
    }
    return others_unchanged(b, a, written(m));
}

} // namespace contracts

#endif
