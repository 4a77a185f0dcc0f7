// patch_project(image, coefficients, radius, height, width, planes, basis,
// mean): for every interior position (y, x), adds basis*(patch - mean(1:L))
// into rows 1..K of column x*height + y of coefficients, in place. The
// patch is the one patch_gather gives; basis is K x Nb with Nb <= L, and only
// the first Nb patch elements take part.
//
// Every coefficient is built as Nb successive updates c = c + d[b]*basis(m, b),
// b in increasing order, each rounded to a double. The positions are taken
// in blocks: their centred patches are gathered into a small scratch matrix
// and the block's updates run as a register-blocked matrix product whose
// innermost loop is still the one over b, so every coefficient sees exactly
// the same operations in the same order as one position at a time.
//
// Scratch: the centred patches of one block (L doubles per position, at most
// 32 positions, never more than there are) and at most 3 padded basis
// columns (K rounded up to 4 each); independent of the image size.
#include "dense_panel.h"
#include "gateway.h"
#include "patch_geometry.h"

#include <cstddef>

namespace {

constexpr int block_positions = 32;   // positions gathered per block

// coefficients(m, p) += sum over b = 0 .. Nb-1 in turn of basis(m, b)*d(b, p),
// for the K rows m and np columns p of one block (Mc apart).
__attribute__((always_inline)) inline void project_kernel(double* cols, std::ptrdiff_t Mc,
                                                          const dense::Panel& basis,
                                                          std::ptrdiff_t K, const double* d,
                                                          std::ptrdiff_t L, std::ptrdiff_t Nb,
                                                          std::ptrdiff_t np)
{
    dense::product_panel(K, np, Nb, basis, d, 1, L, cols, Mc);
}

NANOMEX_DISPATCH(project_block, project_kernel,
                 (double* cols, std::ptrdiff_t Mc, const dense::Panel& basis, std::ptrdiff_t K,
                  const double* d, std::ptrdiff_t L, std::ptrdiff_t Nb, std::ptrdiff_t np),
                 (cols, Mc, basis, K, d, L, Nb, np))

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("patch_project", nlhs, nrhs, prhs);
    g.results(0);
    const Arguments read =
        g.arguments(8, "image, coefficients, radius, height, width, planes, basis, mean");
    g.realDouble(1, "image");
    g.realDouble(2, "coefficients");
    const patch::Geometry s = patch::read_geometry(g, 3);
    g.realDouble(7, "basis");
    g.realDouble(8, "mean");
    g.writtenInPlace(read, 2, "coefficients");
    if (s.r < 0) g.fail(3, "radius", "setting", "must be at least 0, got %lld", s.r);
    if (s.C < 0) g.fail(6, "planes", "setting", "must be at least 0, got %lld", s.C);
    if (s.L > nanomex_max_extent)
        g.fail(3, "radius", "setting",
               "gives a patch length planes*(2*radius+1)^2 of %lld; at most 2^31-1 is supported",
               s.L);
    g.atMostColumns(7, "basis", s.L, "one per patch element, planes*(2*radius+1)^2");
    g.atMostRows(7, "basis", g.rows(2), "the rows of coefficients");
    g.atLeastElements(8, "mean", s.L, "the patch length planes*(2*radius+1)^2");
    const bool positions = s.H > 0 && s.W > 0;
    if (positions) {
        patch::check_image(g, 1, s);
        g.atLeastColumns(2, "coefficients", s.positions, "one per position, height*width");
    }

    run(g, [&] {
        nanoMat<double> image(prhs[0]);
        nanoMat<double> coefficients(prhs[1]);
        nanoMat<double> basis(prhs[6]);
        nanoMat<double> mean(prhs[7]);
        const std::ptrdiff_t L = s.L, K = basis.M, Nb = basis.N, Mc = coefficients.M;
        // Nothing to add (no positions, no rows, or no planes and so no patch
        // elements): no scratch either, and no pointer into an image that may
        // have no storage.
        if (!positions || K == 0 || L == 0) return;
        // The centred patches of one block of positions, one per column.
        const std::ptrdiff_t total = s.positions;
        nanoMat<double> d(static_cast<int>(L),
                          static_cast<int>(total < block_positions ? total : block_positions));
        // The basis is read in place, a whole vector of rows at a time; only
        // its last columns (at most 3, when K is not a multiple of 4) are read
        // from a zero-padded copy, so that no read passes its end.
        const std::ptrdiff_t Kp = padded_to_4(K);
        nanoMat<double> tail(static_cast<int>(Kp), static_cast<int>(dense::tail_columns(K, K, Nb)));
        const dense::Panel B = dense::make_panel(basis.data, K, K, Nb, tail.data);

        // There are planes here, and the image holds C bordered planes, so
        // the plane size fits (patch::product saturates where it would not).
        const std::ptrdiff_t H = s.H, Hp = s.Hp, plane = patch::product(s.Hp, s.Wp), side = s.side;
        const double* mu = mean.data;
        std::ptrdiff_t y = 0, x = 0;
        for (std::ptrdiff_t k0 = 0; k0 < total; k0 += block_positions) {
            const std::ptrdiff_t np = total - k0 < block_positions ? total - k0 : block_positions;
            for (std::ptrdiff_t p = 0; p < np; ++p) {
                // Centre: d(e, p) = image element - mean[e], in patch order.
                double* dp = d.data + p * L;
                const double* corner = image.data + y + x * Hp;
                std::ptrdiff_t e = 0;
                for (std::ptrdiff_t z = 0; z < s.C; ++z)
                    for (std::ptrdiff_t j = 0; j < side; ++j, e += side) {
                        const double* col = corner + j * Hp + z * plane;
                        for (std::ptrdiff_t i = 0; i < side; ++i) dp[e + i] = col[i] - mu[e + i];
                    }
                if (++y == H) { y = 0; ++x; }
            }
            project_block(coefficients.data + k0 * Mc, Mc, B, K, d.data, L, Nb, np);
        }
    });
}
