// nhload FILE...: opens each module file through the stand-in host's loader,
// as a host does, and calls its mexFunction once with no arguments, which
// every module refuses with an identified error. Prints what it found; exits
// non-zero when a file does not open or has no mexFunction. A FILE without a
// folder is the file of that name in the current folder.
#include "nanohost.h"

#include <cstdio>

#if !defined(_WIN32)
#  include <dlfcn.h>
#endif

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: nhload MODULE_FILE...\n");
        return 2;
    }
    int bad = 0;
    for (int a = 1; a < argc; ++a) {
        char err[512] = "";
        void* h = nh_open(argv[a], err, sizeof err);
        if (!h) {
            std::printf("%s: %s\n", argv[a], err);
            ++bad;
            continue;
        }
        nh_entry_fn fn = nh_entry(h);
        if (!fn) {
            std::printf("%s: no mexFunction\n", argv[a]);
            ++bad;
            continue;
        }
        std::printf("%s: mexFunction", argv[a]);
#if !defined(_WIN32)
        using version_fn = const char* (*)(void);
        if (auto v = reinterpret_cast<version_fn>(dlvsym(h, "mexVersion", "MEX")))
            std::printf(", mexVersion \"%s\"", v());
#endif
        mxArray* out[1] = {nullptr};
        if (nh_call(fn, 0, out, 0, nullptr) != 0)
            std::printf("; no arguments: %s\n", nh_last_error_id());
        else
            std::printf("; no arguments: returned\n");
        if (out[0]) mxDestroyArray(out[0]);
        // The file stays loaded until the program ends, as in a host.
    }
    return bad ? 1 : 0;
}
