// The stand-in host's loader: opens a module file and calls its mexFunction
// the way the real hosts do.
#include "nanohost.h"

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

extern "C" {

// A module file is opened by its path; a bare file name names a file in the
// current folder, as a host opens the file it found on its path. (Left as it
// is, dlopen would search the library path for it instead, and LoadLibrary
// the program's folder and the system folders first.)
void* nh_open(const char* path, char* err, size_t errlen)
{
#if defined(_WIN32)
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    const char* file = n > 0 && n < sizeof full ? full : path;
    HMODULE h = LoadLibraryA(file);
    if (!h && err) std::snprintf(err, errlen, "cannot load %s (error %lu)", path, GetLastError());
    return reinterpret_cast<void*>(h);
#else
    std::string file(path);
    if (file.find('/') == std::string::npos) file = "./" + file;
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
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
