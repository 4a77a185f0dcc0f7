# 32-bit Windows (.mexw32) with MinGW-w64, the win32 thread model (the
# modules start no thread; the posix model's winpthreads would import
# kernel32 functions that Windows XP lacks). SSE2 arithmetic in place of the
# x87 unit, so that no intermediate is kept in extended precision and every
# build gives the same bits; -mstackrealign because a 32-bit Windows host may
# call with the stack aligned to 4 bytes only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NANOMEX_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${NANOMEX_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${NANOMEX_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${NANOMEX_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${NANOMEX_TRIPLE}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${NANOMEX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(NANOMEX_LEGACY_HOST win32)
set(NANOMEX_LEGACY_EXT .mexw32)
