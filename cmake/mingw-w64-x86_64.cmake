# Cross-compiles the Windows program with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows && (cd build-windows && cpack -G ZIP)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DIRHOP_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DIRHOP_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DIRHOP_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${DIRHOP_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DIRHOP_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
