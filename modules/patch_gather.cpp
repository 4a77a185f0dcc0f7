// patch_gather(image, patches, radius, height, width, planes): writes the
// patch of every interior position (y, x) of the bordered image into column
// x*height + y of patches, in place. Rows from L = planes*(2*radius+1)^2 on
// and columns from height*width on keep their contents.
#include "gateway.h"
#include "patch_geometry.h"

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("patch_gather", nlhs, nrhs, prhs);
    g.results(0);
    const Arguments read = g.arguments(6, "image, patches, radius, height, width, planes");
    g.realDouble(1, "image");
    g.realDouble(2, "patches");
    const patch::Geometry s = patch::read_geometry(g, 3);
    g.writtenInPlace(read, 2, "patches");
    // Zero or negative height, width or planes, or a negative radius: no
    // patch element is copied, and nothing more is asked of the arrays.
    const bool copies = s.H > 0 && s.W > 0 && s.C > 0 && s.r >= 0;
    if (copies) {
        patch::check_image(g, 1, s);
        g.atLeastRows(2, "patches", s.L, "the patch length planes*(2*radius+1)^2");
        g.atLeastColumns(2, "patches", s.positions, "one per position, height*width");
    }

    // No working storage: every element goes straight from the image into
    // patches; the views' two flag cells are all that is allocated.
    run(g, [&] {
        nanoMat<double> image(prhs[0]);
        nanoMat<double> patches(prhs[1]);
        if (!copies) return;
        const std::ptrdiff_t Hp = s.Hp, plane = s.Hp * s.Wp, Mp = patches.M, H = s.H;
        for (std::ptrdiff_t x = 0; x < s.W; ++x)
            patch::gather_positions(patches.data + x * H * Mp, Mp, image.data + x * Hp, H,
                                    s.side, Hp, plane, s.C);
    });
}
