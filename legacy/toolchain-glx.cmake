# 32-bit x86 Linux (.mexglx) with the host compiler's -m32 (g++-multilib).
# SSE2 arithmetic in place of the x87 unit, so that no intermediate is kept
# in extended precision and every build gives the same bits; -mstackrealign
# because the i386 hosts of that era may call with the stack aligned to
# 4 bytes only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(NANOMEX_LEGACY_HOST glx)
set(NANOMEX_LEGACY_EXT .mexglx)
