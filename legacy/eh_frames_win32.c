/* Linked into every 32-bit Windows module file. Its unwind tables (DWARF-2,
 * in .eh_frame) must be known to the unwinder that reads them when the
 * module throws: its own, linked in statically. The startup code (crtbegin)
 * registers them with libgcc_s_dw2-1.dll instead whenever that DLL is
 * already loaded in the process (by any other component of the host), and
 * then the module's own unwinder finds no handler for its own exceptions and
 * ends the process. So, in that case, the tables are registered with the
 * module's own unwinder as well, and withdrawn again when the module is
 * unloaded. */
#include <windows.h>

#include <string.h>

void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);
extern const unsigned char __ImageBase[];   /* the image's first byte, from the linker */

/* An empty entry in this file's part of .eh_frame: it tells which of the
 * image's sections holds the tables (the section's name is not in the
 * mapped image). Empty, so that it ends no table walk. */
static char marker[] __attribute__((used, section(".eh_frame"), aligned(4))) = {};

/* The unwinder's record of the registration (its struct object: seven
 * words on this target), as crtbegin keeps one. */
static void* registration[16];
static const void* registered;

static const void* eh_frame_start(void)
{
    const unsigned char* base = __ImageBase;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
    const DWORD at = (DWORD)((const unsigned char*)marker - base);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (at >= s[i].VirtualAddress && at <= s[i].VirtualAddress + s[i].Misc.VirtualSize)
            return base + s[i].VirtualAddress;
    return NULL;
}

__attribute__((constructor)) static void register_with_own_unwinder(void)
{
    if (!GetModuleHandleA("libgcc_s_dw2-1.dll")) return;   /* crtbegin chose ours */
    const void* begin = eh_frame_start();
    if (!begin) return;
    __register_frame_info(begin, registration);
    registered = begin;
}

__attribute__((destructor)) static void withdraw_from_own_unwinder(void)
{
    if (registered) __deregister_frame_info(registered);
    registered = NULL;
}
