// The stand-in host's loader: opens a module file and calls its mexFunction
// the way the real hosts do.
#include "nanohost.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

extern "C" {

void* nh_open(const char* path, char* err, size_t errlen)
{
#if defined(_WIN32)
    HMODULE h = LoadLibraryA(path);
    if (!h && err) std::snprintf(err, errlen, "cannot load %s (error %lu)", path, GetLastError());
    return reinterpret_cast<void*>(h);
#else
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h && err) std::snprintf(err, errlen, "%s", dlerror());
    return h;
#endif
}

nh_entry_fn nh_entry(void* module)
{
#if defined(_WIN32)
    return reinterpret_cast<nh_entry_fn>(
        reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), "mexFunction")));
#else
    return reinterpret_cast<nh_entry_fn>(dlsym(module, "mexFunction"));
#endif
}

void nh_close(void* module)
{
    if (!module) return;
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(module));
#else
    dlclose(module);
#endif
}

// After an error: the host destroys every result the module filled.
static void drop_results(int nlhs, mxArray* plhs[])
{
    int slots = nlhs > 0 ? nlhs : 1;
    for (int i = 0; i < slots; ++i) {
        mxDestroyArray(plhs[i]);
        plhs[i] = nullptr;
    }
}

int nh_call(nh_entry_fn fn, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    jmp_buf target;
    jmp_buf* previous = nh_set_error_target(&target);
    if (setjmp(target) != 0) {
        nh_set_error_target(previous);
        drop_results(nlhs, plhs);
        return 1;
    }
    try {
        fn(nlhs, plhs, nrhs, prhs);
    } catch (...) {
        // the host's error, thrown through the module (nh_set_error_unwinding)
        nh_set_error_target(previous);
        drop_results(nlhs, plhs);
        return 1;
    }
    nh_set_error_target(previous);
    return 0;
}

} // extern "C"
