// Peak extra memory of one call, for the benchmark programs (Linux).
//
// The call runs in a forked copy of the program, which first maps every
// allocation of 128 KiB or more freshly and unmaps it on release (a fixed
// mmap threshold: glibc otherwise keeps freed blocks for reuse, and a call
// that reuses them would look free). The kernel's high-water mark of
// resident memory is reset to the current level right before the call, so
// the figure is the most memory the call made resident on top of what
// existed: its results, its scratch, its temporaries (blocks freed before
// are released first, so reusing them counts too). Writing into an array
// that already exists adds nothing. Granularity: one 4 KiB page.
#ifndef NANOMEX_BENCH_MEMORY_H
#define NANOMEX_BENCH_MEMORY_H

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bench_memory {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 if unreadable.
inline long status_kib(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kib);
            break;
        }
    std::fclose(f);
    return kib;
}

// Resets the high-water mark to the current resident size.
inline bool reset_peak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace bench_memory

// MB (10^6 bytes) that one call of f() added at its peak, or -1 when it
// cannot be measured here.
template <class F>
double peak_extra_mb(F&& f)
{
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fd[0]);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);   // blocks freed before the fork are not resident either
        double mb = -1;
        // A measurement of nothing first, so that what measuring itself
        // makes resident (stdio buffers, ...) is there before the real one.
        bench_memory::status_kib("VmRSS");
        bench_memory::reset_peak();
        bench_memory::status_kib("VmHWM");
        const long before = bench_memory::status_kib("VmRSS");
        if (before >= 0 && bench_memory::reset_peak()) {
            f();
            const long peak = bench_memory::status_kib("VmHWM");
            if (peak >= 0) mb = double(peak - before) * 1024.0 / 1e6;
        }
        if (write(fd[1], &mb, sizeof mb) != sizeof mb) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    double mb = -1;
    if (read(fd[0], &mb, sizeof mb) != sizeof mb) mb = -1;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return mb;
}

#endif
