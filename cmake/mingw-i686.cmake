# Cross toolchain: 32-bit Windows executables (PE32, i386), run under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORV_MINGW_TRIPLE i686-w64-mingw32)
set(ORV_WINE_ARCH win32)
# SSE2 (every x86 processor since 2003-2004) for the drawing code's vector paths. Windows
# keeps the stack only 4-byte aligned on entry to callbacks such as window procedures, so
# functions that spill SSE registers realign their own frames.
set(ORV_MINGW_ARCH_FLAGS "-msse2 -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
