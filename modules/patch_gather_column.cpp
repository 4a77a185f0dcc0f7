// patch_gather_column(image, patches, radius, height, width, planes, column):
// writes the patches of the height positions of interior column `column`
// (counted from 1) into columns 1..height of patches, in place: the columns
// (column-1)*height+1 .. column*height that patch_gather would write.
#include "gateway.h"
#include "patch_geometry.h"

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("patch_gather_column", nlhs, nrhs, prhs);
    g.results(0);
    const Arguments read = g.arguments(7, "image, patches, radius, height, width, planes, column");
    g.realDouble(1, "image");
    g.realDouble(2, "patches");
    const patch::Geometry s = patch::read_geometry(g, 3);
    const long long column = g.int32Setting(7, "column");
    g.writtenInPlace(read, 2, "patches");
    // width only sets the plane stride; zero or negative height or planes, or
    // a negative radius, copy nothing whatever the other settings.
    const bool copies = s.H > 0 && s.C > 0 && s.r >= 0;
    if (copies) {
        if (column < 1 || column > s.W)
            g.fail(7, "column", "setting", "must lie in 1..%lld (the width), got %lld", s.W,
                   column);
        patch::check_image(g, 1, s);
        g.atLeastRows(2, "patches", s.L, "the patch length planes*(2*radius+1)^2");
        g.atLeastColumns(2, "patches", s.H, "one per position, height");
    }

    // No working storage: every element goes straight from the image into
    // patches; the views' two flag cells are all that is allocated.
    run(g, [&] {
        nanoMat<double> image(prhs[0]);
        nanoMat<double> patches(prhs[1]);
        if (!copies) return;
        const std::ptrdiff_t Hp = s.Hp, plane = s.Hp * s.Wp, c = column - 1;
        patch::gather_positions(patches.data, patches.M, image.data + c * Hp, s.H, s.side, Hp,
                                plane, s.C);
    });
}
