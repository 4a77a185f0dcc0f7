// patch_gather_column_subsampled(image, patches, radius, height, width,
// planes, column, step): as patch_gather_column, but each window contributes
// only every step-th row of every step-th column, counted from its first row
// and column: n = floor(2*radius/step) + 1 samples per direction, so
// planes*n^2 rows per output column.
#include "gateway.h"
#include "patch_geometry.h"

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("patch_gather_column_subsampled", nlhs, nrhs, prhs);
    g.results(0);
    const Arguments read =
        g.arguments(8, "image, patches, radius, height, width, planes, column, step");
    g.realDouble(1, "image");
    g.realDouble(2, "patches");
    const patch::Geometry s = patch::read_geometry(g, 3);
    const long long column = g.int32Setting(7, "column");
    const long long step = g.int32Setting(8, "step");
    g.writtenInPlace(read, 2, "patches");
    if (step < 1) g.fail(8, "step", "setting", "must be at least 1, got %lld", step);
    const bool copies = s.H > 0 && s.C > 0 && s.r >= 0;
    const long long n = s.r >= 0 ? 2 * s.r / step + 1 : 0;   // samples per window direction
    const long long Ls = patch::product(patch::product(n, n), s.C);
    if (copies) {
        if (column < 1 || column > s.W)
            g.fail(7, "column", "setting", "must lie in 1..%lld (the width), got %lld", s.W,
                   column);
        patch::check_image(g, 1, s);
        g.atLeastRows(2, "patches", Ls, "planes*n^2 with n = floor(2*radius/step)+1");
        g.atLeastColumns(2, "patches", s.H, "one per position, height");
    }

    // No working storage: every element goes straight from the image into
    // patches; the views' two flag cells are all that is allocated.
    run(g, [&] {
        nanoMat<double> image(prhs[0]);
        nanoMat<double> patches(prhs[1]);
        if (!copies) return;
        const std::ptrdiff_t Hp = s.Hp, plane = s.Hp * s.Wp, c = column - 1, Mp = patches.M;
        if (step == 1) {   // every row and column: the plain window copy
            patch::gather_positions(patches.data, Mp, image.data + c * Hp, s.H, s.side, Hp,
                                    plane, s.C);
            return;
        }
        const std::ptrdiff_t st = step, ns = n, colstep = st * Hp;
        for (std::ptrdiff_t y = 0; y < s.H; ++y) {
            double* out = patches.data + y * Mp;
            const double* corner = image.data + y + c * Hp;
            for (std::ptrdiff_t z = 0; z < s.C; ++z) {
                const double* col = corner + z * plane;
                for (std::ptrdiff_t b = 0; b < ns; ++b, col += colstep)
                    for (std::ptrdiff_t a = 0; a < ns; ++a) *out++ = col[a * st];
            }
        }
    });
}
