// NANOMEX_PRELOAD=FILE[;FILE...]: libraries the test program loads before
// anything else, as other components of a host process may have loaded them
// before the first module (libgcc_s_dw2-1.dll, the shared runtime of
// 32-bit MinGW programs, say). A library that does not load ends the program.
#if defined(_WIN32)
#  include <windows.h>

#  include <cstdio>
#  include <cstdlib>
#  include <string>

namespace {

struct Preload {
    Preload()
    {
        const char* list = std::getenv("NANOMEX_PRELOAD");
        if (!list) return;
        std::string all(list);
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(';', start);
            if (end == std::string::npos) end = all.size();
            const std::string file = all.substr(start, end - start);
            if (!file.empty()) {
                if (!LoadLibraryA(file.c_str())) {
                    std::fprintf(stderr, "NANOMEX_PRELOAD: cannot load %s (error %lu)\n",
                                 file.c_str(), GetLastError());
                    std::exit(3);
                }
                std::printf("preloaded %s\n", file.c_str());
            }
            start = end + 1;
        }
    }
} preload;

} // namespace
#endif
