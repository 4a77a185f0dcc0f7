// Prints the call a fuzz input describes, as the fuzzers decode it: the
// results requested and, per argument, its class, extents and values (or
// which earlier argument it is again). For reading findings and checking
// that a change of the input format keeps the meaning of kept inputs.
//   fuzz_describe <input file>...
#include "call_codec.h"

#include <cstdio>
#include <vector>

namespace {

void print_values(const mxArray* a)
{
    const size_t n = mxGetNumberOfElements(a);
    const size_t shown = n < 12 ? n : 12;
    if (mxIsSparse(a)) { std::printf(" (sparse)"); return; }
    for (size_t e = 0; e < shown; ++e) {
        if (mxIsDouble(a)) std::printf(" %.17g", static_cast<const double*>(mxGetData(a))[e]);
        else if (mxIsInt32(a)) std::printf(" %d", static_cast<const int32_t*>(mxGetData(a))[e]);
        else std::printf(" 0x%02x", static_cast<const uint8_t*>(mxGetData(a))[e * mxGetElementSize(a)]);
    }
    if (mxIsComplex(a)) std::printf(" (complex)");
    if (shown < n) std::printf(" ... (%zu elements)", n);
}

int describe(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) { std::perror(path); return 1; }
    std::vector<uint8_t> data;
    for (int c; (c = std::fgetc(f)) != EOF;) data.push_back(static_cast<uint8_t>(c));
    std::fclose(f);

    fuzzcall::Reader in(data.data(), data.size());
    const int nlhs = in.byte() % 5;
    const int nrhs = in.byte() % 10;
    std::printf("%s: nlhs %d, nrhs %d\n", path, nlhs, nrhs);
    std::vector<mxArray*> args;
    for (int i = 0; i < nrhs; ++i) {
        const int again = fuzzcall::decode_shared(in, i);
        if (again >= 0) {
            std::printf("  %d: argument %d again\n", i + 1, again + 1);
            args.push_back(nullptr);
            continue;
        }
        mxArray* a = fuzzcall::decode_array(in);
        if (!a) { std::printf("  %d: the host could not make it\n", i + 1); continue; }
        std::printf("  %d: %s", i + 1, mxGetClassName(a));
        const mwSize* d = mxGetDimensions(a);
        for (mwSize k = 0; k < mxGetNumberOfDimensions(a); ++k)
            std::printf("%s%llu", k ? " x " : " ", static_cast<unsigned long long>(d[k]));
        std::printf(":");
        print_values(a);
        std::printf("\n");
        args.push_back(a);
    }
    for (mxArray* a : args)
        if (a) mxDestroyArray(a);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_describe <input file>...\n");
        return 2;
    }
    int rc = 0;
    for (int i = 1; i < argc; ++i) rc |= describe(argv[i]);
    return rc;
}
