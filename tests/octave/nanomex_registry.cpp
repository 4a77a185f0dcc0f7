// The registry of valid calls (tests/calls.h) for the Octave suite, compiled
// from the same source as the C++ tests' registry, so that Octave gets the
// very arrays and checks they use.
//
//   R = nanomex_registry ()
//     every call: a struct array with fields module, nlhs, writes (the
//     positions of the arguments written) and args (a cell of the arrays)
//   F = nanomex_registry (K, OUT, ARG, CONSOLE)
//     what call K's check finds wrong in its results OUT, its arguments
//     after the call ARG (cells) and what it printed: a cell of texts,
//     empty when nothing is
#include "calls.h"

#include "mex.h"

#include <string>
#include <vector>

namespace {

mxArray* numbers(const std::vector<size_t>& v)
{
    mxArray* a = mxCreateDoubleMatrix(1, v.size(), mxREAL);
    for (size_t i = 0; i < v.size(); ++i) mxGetPr(a)[i] = double(v[i]);
    return a;
}

mxArray* registry()
{
    const std::vector<calls::Call>& all = calls::all();
    const char* fields[] = {"module", "nlhs", "writes", "args"};
    mxArray* r = mxCreateStructMatrix(1, all.size(), 4, fields);
    for (size_t i = 0; i < all.size(); ++i) {
        const calls::Call& c = all[i];
        mxSetField(r, i, "module", mxCreateString(c.module));
        mxSetField(r, i, "nlhs", mxCreateDoubleScalar(c.nlhs));
        mxSetField(r, i, "writes", numbers(c.writes));
        mxArray* args = mxCreateCellMatrix(1, c.args.size());
        for (size_t k = 0; k < c.args.size(); ++k) mxSetCell(args, k, calls::to_mx(c.args[k]));
        mxSetField(r, i, "args", args);
    }
    return r;
}

std::vector<calls::Value> values(const mxArray* cell, const char* name)
{
    if (!mxIsCell(cell)) mexErrMsgIdAndTxt("nanomex:registry:argClass", "%s must be a cell", name);
    std::vector<calls::Value> v;
    for (size_t k = 0; k < mxGetNumberOfElements(cell); ++k) v.push_back(calls::from_mx(mxGetCell(cell, k)));
    return v;
}

mxArray* failures(int nrhs, const mxArray* prhs[])
{
    const std::vector<calls::Call>& all = calls::all();
    if (nrhs != 4 || !mxIsDouble(prhs[0]) || mxGetNumberOfElements(prhs[0]) != 1 || !mxIsChar(prhs[3]))
        mexErrMsgIdAndTxt("nanomex:registry:nargin", "usage: nanomex_registry (K, OUT, ARG, CONSOLE)");
    const double k = mxGetScalar(prhs[0]);
    if (!(k >= 1 && k <= double(all.size()) && k == double(size_t(k))))
        mexErrMsgIdAndTxt("nanomex:registry:argRange", "K must be a call's index, 1 to %d", int(all.size()));
    calls::Seen s;
    s.out = values(prhs[1], "OUT");
    s.arg = values(prhs[2], "ARG");
    char* text = mxArrayToString(prhs[3]);
    s.console = text ? text : "";
    mxFree(text);
    const std::vector<std::string> f = calls::failures(all[size_t(k) - 1], s);
    mxArray* r = mxCreateCellMatrix(1, f.size());
    for (size_t i = 0; i < f.size(); ++i) mxSetCell(r, i, mxCreateString(f[i].c_str()));
    return r;
}

} // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)nlhs;
    plhs[0] = nrhs == 0 ? registry() : failures(nrhs, prhs);
}
