// y = squash_interp(x): tanh of every element of x by linear interpolation
// in a 201-entry table over [-10, 10]; y has the dimensions of x.
#include "gateway.h"
#include "tanh_table.h"

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    Gate g("squash_interp", nlhs, nrhs, prhs);
    g.results(1);
    g.arguments(1, "x");
    g.realDouble(1, "x");
    plhs[0] = g.createDoubleToFill(prhs[0]);   // every element is written

    run(g, [&] {
        nanoMat<double> x(prhs[0]);
        nanoMat<double> y(plhs[0]);
        // Scratch: the 201-entry table only, whatever the size of x.
        nanoMat<double> table(tanh_table::module_entries, 1);
        fill_tanh_table(table, tanh_table::module_step);
        tanh_lookup_module_array(x.data, y.data, x.count(), table.data);
    });
}
