/* <sys/mman.h> for the Windows test builds: no mapping can be had, so mmap
 * always fails and the tests that need one skip themselves. */
#ifndef NANOMEX_COMPAT_SYS_MMAN_H
#define NANOMEX_COMPAT_SYS_MMAN_H

#include <stddef.h>
#include <sys/types.h>

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_NORESERVE 0x4000
#define MAP_FAILED ((void*)-1)

static inline void* mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off)
{
    (void)addr; (void)len; (void)prot; (void)flags; (void)fd; (void)off;
    return MAP_FAILED;
}

static inline int munmap(void* addr, size_t len)
{
    (void)addr; (void)len;
    return -1;
}

#endif
