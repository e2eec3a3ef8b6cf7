# Cross toolchain: 64-bit Windows executables (PE32+, x86-64), run under 64-bit Wine.
# SSE2 is part of x86-64, and the 64-bit ABI keeps the stack 16-byte aligned.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(ORV_WINE_ARCH win64)
set(ORV_MINGW_ARCH_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
