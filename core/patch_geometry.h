// Patch geometry shared by patch_gather, patch_gather_column,
// patch_gather_column_subsampled and patch_project.
//
// The image is a bordered Hp x Wp x C block of doubles, column-major, with
// Hp = H + 2r and Wp = W + 2r; element (i, j, z) lies at i + Hp*(j + Wp*z).
// Position (y, x), 0 <= y < H, 0 <= x < W, owns the window of bordered rows
// y..y+2r and columns x..x+2r on every plane; its patch vector lists the
// window plane by plane, column by column, row fastest (L = C*(2r+1)^2
// elements). Positions are numbered k = x*H + y.
//
// Every offset is formed in pointer-width arithmetic. Sizes derived from the
// settings for the argument checks saturate instead of wrapping, so that a
// huge setting is refused rather than misread.
#ifndef NANOMEX_PATCH_GEOMETRY_H
#define NANOMEX_PATCH_GEOMETRY_H

#include "gateway.h"

#include <cstddef>
#include <cstring>

namespace patch {

// a*b for a, b >= 0, or nanomex_max_count when the product does not fit.
inline long long product(long long a, long long b)
{
    if (a <= 0 || b <= 0) return 0;
    if (a > nanomex_max_count / b) return nanomex_max_count;
    return a * b;
}

// The four settings every patch module reads, and what follows from them.
struct Geometry {
    long long r, H, W, C;
    long long Hp, Wp;    // bordered extents
    long long side;      // 2r + 1
    long long window;    // side^2, elements of one plane's window
    long long L;         // C * side^2, the patch length (0 when r < 0 or C <= 0)
    long long positions; // H*W when both are positive, else 0

    // Image elements needed: Hp*Wp*C.
    long long image_elements() const { return product(product(Hp, Wp), C); }
};

// Reads radius, height, width and planes from arguments first..first+3.
inline Geometry read_geometry(const Gate& g, int first)
{
    Geometry s;
    s.r = g.int32Setting(first, "radius");
    s.H = g.int32Setting(first + 1, "height");
    s.W = g.int32Setting(first + 2, "width");
    s.C = g.int32Setting(first + 3, "planes");
    s.Hp = s.H + 2 * s.r;
    s.Wp = s.W + 2 * s.r;
    s.side = 2 * s.r + 1;
    s.window = s.r >= 0 ? product(s.side, s.side) : 0;
    s.L = product(s.window, s.C);
    s.positions = product(s.H, s.W);
    return s;
}

// The image holds the whole bordered block.
inline void check_image(const Gate& g, int pos, const Geometry& s)
{
    const long long need = s.image_elements();
    if (g.elements(pos) < need)
        g.fail(pos, "image", "argSize",
               "needs at least %lld elements (Hp*Wp*C = %lld*%lld*%lld for radius %lld), got %lld",
               need, s.Hp, s.Wp, s.C, s.r, g.elements(pos));
}

// A copy kernel for runs of `side` consecutive doubles; Side > 0 fixes the
// run length at compile time so that each run becomes a few moves.
template <int Side>
__attribute__((always_inline)) inline void copy_run(double* __restrict out,
                                                    const double* __restrict in, std::ptrdiff_t n)
{
    if (Side > 0) {
        for (int i = 0; i < Side; ++i) out[i] = in[i];
    } else {
        for (std::ptrdiff_t i = 0; i < n; ++i) out[i] = in[i];
    }
}

// Copies the patch whose window starts at `corner` (image element (y, x, 0))
// into out[0 .. L-1]: for each plane, for each window column, one run of
// `side` rows.
template <int Side>
__attribute__((always_inline)) inline void copy_patch(double* __restrict out,
                                                      const double* __restrict corner,
                                                      std::ptrdiff_t side, std::ptrdiff_t Hp,
                                                      std::ptrdiff_t plane, std::ptrdiff_t C)
{
    const std::ptrdiff_t n = Side > 0 ? Side : side;
    for (std::ptrdiff_t z = 0; z < C; ++z) {
        const double* col = corner + z * plane;
        for (std::ptrdiff_t j = 0; j < n; ++j) {
            copy_run<Side>(out, col, n);
            out += n;
            col += Hp;
        }
    }
}

// Gathers the patches of the positions (y, x) for y = 0..count-1 of one
// window column x (the image pointer already at column x of plane 0) into
// consecutive output columns `stride` doubles apart.
template <int Side>
void gather_column_of_positions(double* out, std::ptrdiff_t stride, const double* image_col,
                                std::ptrdiff_t count, std::ptrdiff_t side, std::ptrdiff_t Hp,
                                std::ptrdiff_t plane, std::ptrdiff_t C)
{
    for (std::ptrdiff_t y = 0; y < count; ++y)
        copy_patch<Side>(out + y * stride, image_col + y, side, Hp, plane, C);
}

// Dispatches to a kernel with the run length fixed for the common radii.
inline void gather_positions(double* out, std::ptrdiff_t stride, const double* image_col,
                             std::ptrdiff_t count, std::ptrdiff_t side, std::ptrdiff_t Hp,
                             std::ptrdiff_t plane, std::ptrdiff_t C)
{
    switch (side) {
    case 1: gather_column_of_positions<1>(out, stride, image_col, count, side, Hp, plane, C); break;
    case 3: gather_column_of_positions<3>(out, stride, image_col, count, side, Hp, plane, C); break;
    case 5: gather_column_of_positions<5>(out, stride, image_col, count, side, Hp, plane, C); break;
    case 7: gather_column_of_positions<7>(out, stride, image_col, count, side, Hp, plane, C); break;
    case 9: gather_column_of_positions<9>(out, stride, image_col, count, side, Hp, plane, C); break;
    default:
        gather_column_of_positions<0>(out, stride, image_col, count, side, Hp, plane, C);
        break;
    }
}

} // namespace patch

#endif
