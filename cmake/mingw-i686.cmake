# Cross toolchain: 32-bit Windows executables from Debian's mingw-w64, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Every Windows test runs on a private desktop of its own under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-desktop.sh)
set(ZLIB_USE_STATIC_LIBS ON)
# Let the linker drop what the program does not use.
# SSE2 (every x86 processor since 2003-2004) for the drawing code's vector paths. Windows
# keeps the stack only 4-byte aligned on entry to callbacks such as window procedures, so
# functions that spill SSE registers realign their own frames.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections -msse2 -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -msse2 -mstackrealign")
