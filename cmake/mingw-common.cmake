# Shared by both Windows toolchain files: Debian's mingw-w64 cross compilers for the
# target triple ORV_MINGW_TRIPLE (set by the file that includes this one).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Every Windows test runs on a private desktop of its own under the Wine of this
# architecture (scripts/host.sh knows which loader and prefix that is).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-desktop.sh --arch=${ORV_WINE_ARCH})
set(ZLIB_USE_STATIC_LIBS ON)
# Let the linker drop what the program does not use.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections ${ORV_MINGW_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections ${ORV_MINGW_ARCH_FLAGS}")
