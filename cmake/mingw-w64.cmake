# Cross build for 64-bit Windows with Debian's mingw-w64 compiler (POSIX
# thread model):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The C++ runtime, libgcc and winpthread are linked statically, so that
# keldrix.exe runs on Windows (and under Wine) without any DLL of the compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELDRIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELDRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELDRIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELDRIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELDRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on the build machine when it is there.
find_program(KELDRIX_WINE NAMES wine64 wine NO_CMAKE_FIND_ROOT_PATH)
if(KELDRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELDRIX_WINE})
endif()
